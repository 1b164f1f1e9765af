#include "auth/key_store.h"

#include "auth/keygen.h"
#include "auth/openssl_handle.h"
#include "base/adb_utils.h"
#include "base/file.h"
#include "base/string_utils.h"
#include "base/sysdeps.h"
#include "filesystem/FolderReader.h"
#include "server/fdevent.h"

#include <openssl/pem.h>
#include <openssl/sha.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include <sys/inotify.h>
#include <sys/stat.h>

namespace {

// A file that has just been created is still empty, so we look again when it has been written.
constexpr std::uint32_t kArrivals = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE;

struct KeyStore {
    std::mutex keys_mutex;
    std::map<std::string, RsaKey> keys; // By fingerprint.

    // These belong to the event loop's thread.
    std::map<int, std::string> monitored_paths; // By watch descriptor.
    fdevent watch;
};

// Never freed: the loop may still be running when the process exits.
KeyStore& store()
{
    static auto* const instance = new KeyStore;
    return *instance;
}

std::string hash_key(const EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    const bool hashed = length > 0 && SHA256(der, length, digest);
    OPENSSL_free(der);
    return hashed ? std::string(std::begin(digest), std::end(digest)) : "";
}

// Without this the library would ask for a pass phrase on the host's terminal.
int refuse_pass_phrase(char*, int, int, void*)
{
    return -1;
}

bool read_key_file(const std::string& file)
{
    const OpenSslHandle<BIO> input(BIO_new_file(file.c_str(), "re"));
    OpenSslHandle<EVP_PKEY> key(input ? PEM_read_bio_PrivateKey(input.get(), nullptr, refuse_pass_phrase, nullptr)
                                      : nullptr);
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA"))
        return false;

    const std::string fingerprint = hash_key(key.get());
    const std::lock_guard lock(store().keys_mutex);
    store().keys.emplace(fingerprint, std::move(key));
    return true;
}

bool read_keys(const std::string& path, bool allow_dir)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    if (S_ISREG(status.st_mode))
        return bridge::base::EndsWith(path, ".adb_key") && read_key_file(path);
    if (!S_ISDIR(status.st_mode) || !allow_dir)
        return false;

    FolderReader folder(AT_FDCWD, path.c_str());
    bool any = false;
    while (const char* name = folder.Next())
        any |= read_keys(path + "/" + name, false);
    return any;
}

std::string get_user_key_path()
{
    return adb_get_android_dir_path() + "/adbkey";
}

bool get_user_key()
{
    const std::string path = get_user_key_path();
    struct stat status;
    const bool missing = stat(path.c_str(), &status) != 0 && errno == ENOENT;
    return (!missing || adb_auth_keygen(path.c_str()) == 0) && read_key_file(path);
}

std::set<std::string> get_vendor_keys()
{
    const char* list = std::getenv("ADB_VENDOR_KEYS");
    if (!list)
        return {};
    const std::vector<std::string> paths = bridge::base::Split(list, ":");
    return {paths.begin(), paths.end()};
}

void read_arrival(const inotify_event& event, const char* name)
{
    const auto watched = store().monitored_paths.find(event.wd);
    if (watched != store().monitored_paths.end() && (event.mask & kArrivals) && !(event.mask & IN_ISDIR))
        read_keys(event.len > 0 ? watched->second + "/" + name : watched->second, false);
}

void adb_auth_inotify_update(int fd, unsigned events, void*)
{
    if (!(events & kFdeRead))
        return;

    char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    for (ssize_t length = 0; (length = adb_read(fd, buffer, sizeof buffer)) > 0;) {
        inotify_event event;
        for (const char* next = buffer; next < buffer + length; next += sizeof event + event.len) {
            std::memcpy(&event, next, sizeof event);
            read_arrival(event, next + sizeof event);
        }
    }
}

void adb_auth_inotify_init(const std::set<std::string>& paths)
{
    fdevent_remove(&store().watch);
    store().monitored_paths.clear();

    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    fdevent_install(&store().watch, fd, adb_auth_inotify_update, nullptr);
    fdevent_add(&store().watch, kFdeRead);

    for (const std::string& path : paths)
        if (const int watch = inotify_add_watch(fd, path.c_str(), kArrivals); watch >= 0)
            store().monitored_paths[watch] = path;
}

} // namespace

void adb_auth_init()
{
    if (!get_user_key())
        return;

    // Watched first, so that no key can slip in between the reading and the watching.
    const std::set<std::string> paths = get_vendor_keys();
    adb_auth_inotify_init(paths);
    for (const std::string& path : paths)
        read_keys(path, true);
}

std::deque<RsaKey> adb_auth_get_private_keys()
{
    const std::lock_guard lock(store().keys_mutex);
    std::deque<RsaKey> keys;
    for (const auto& [fingerprint, key] : store().keys)
        keys.push_back(key);
    keys.emplace_back();
    return keys;
}

std::string adb_auth_get_userkey()
{
    std::string text;
    return bridge::base::ReadFileToString(get_user_key_path() + ".pub", &text, false) ? text : "";
}
