#include "ServerTest.h"
#include "TestSupport.h"
#include "auth/auth_response.h"
#include "auth/key_store.h"
#include "auth/keygen.h"
#include "auth/openssl_handle.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>

using namespace std::string_literals;

namespace {

// What the openssl program prints; it must succeed.
std::string openssl(const std::string& arguments)
{
    FILE* program = popen(("openssl " + arguments).c_str(), "re");
    std::string output = read_to_end(fileno(program));
    EXPECT_EQ(pclose(program), 0) << arguments;
    return output;
}

OpenSslHandle<BIGNUM> little_endian(const std::string& bytes)
{
    return OpenSslHandle<BIGNUM>(
        BN_lebin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr));
}

std::uint32_t word_at(const std::string& bytes, size_t offset)
{
    return BN_get_word(little_endian(bytes.substr(offset, 4)).get());
}

size_t stored_keys()
{
    return adb_auth_get_private_keys().size() - 1;
}

class Keygen : public testing::Test {
protected:
    TempDir dir;
    ScopedWorkingDirectory working_directory{dir.Path()};
};

class KeyStore : public ServerTest {
protected:
    TempDir dir;
    ScopedWorkingDirectory working_directory{dir.Path()};
    ScopedEnv home{"HOME", dir.Path()};
};

} // namespace

TEST_F(Keygen, PublicRecordDescribesAKeyThatOpensslAccepts)
{
    ASSERT_EQ(adb_auth_keygen("key"), 0);
    EXPECT_EQ(openssl("rsa -in key -check -noout"), "RSA key ok\n");

    const std::string text = ReadFile("key.pub");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(text.substr(700), " "s + (getlogin() ? getlogin() : "unknown") + "@" + host);

    WriteFile("base64", text.substr(0, 700));
    const std::string record = openssl("base64 -d -A -in base64");
    ASSERT_EQ(record.size(), 524U);
    EXPECT_EQ(word_at(record, 0), 64U);
    EXPECT_EQ(word_at(record, 4) * word_at(record, 8), 0xffffffffU);
    EXPECT_EQ(word_at(record, 520), 65537U);

    const auto n = little_endian(record.substr(8, 256));
    char* digits = BN_bn2hex(n.get());
    EXPECT_EQ(openssl("rsa -in key -modulus -noout"), "Modulus="s + digits + "\n");
    OPENSSL_free(digits);

    const auto r = little_endian(std::string(256, '\0') + "\1");
    const OpenSslHandle<BN_CTX> context(BN_CTX_new());
    BN_mod_sqr(r.get(), r.get(), n.get(), context.get());
    EXPECT_EQ(BN_cmp(r.get(), little_endian(record.substr(264, 256)).get()), 0);
}

TEST_F(Keygen, PrivateFileIsTheOwnersAloneEvenIfItWasNot)
{
    const ScopedUmask open_to_all(0);
    WriteFile("old", std::string(5000, 'x'));
    ASSERT_EQ(mode_of("old"), 0666);
    for (const std::string name : {"new", "old"}) {
        ASSERT_EQ(adb_auth_keygen(name.c_str()), 0);
        EXPECT_EQ(mode_of(name), 0600);
        EXPECT_EQ(mode_of(name + ".pub"), 0666);
        EXPECT_THAT(ReadFile(name), testing::EndsWith("-----END PRIVATE KEY-----\n"));
    }
}

TEST_F(Keygen, FailsIfEitherFileCannotBeWritten)
{
    EXPECT_EQ(adb_auth_keygen("missing/key"), 1);

    int status = 0;
    {
        const ScopedFileSizeLimit room_for_the_public_half_only(1200);
        status = adb_auth_keygen("cut");
    }
    EXPECT_EQ(status, 1);

    ASSERT_EQ(symlink("/dev/full", "full.pub"), 0);
    EXPECT_EQ(adb_auth_keygen("full"), 1);

    const std::string too_long = "." + std::string(1015, '/') + "long";
    EXPECT_EQ(adb_auth_keygen(too_long.c_str()), 1);
    EXPECT_THAT(ListFiles("."), testing::ElementsAre("cut", "full", "long"));
}

TEST_F(KeyStore, ChallengesAreSignedWithEachKeyAndThenThePublicKeyIsOffered)
{
    const ScopedEnv vendor_keys("ADB_VENDOR_KEYS", std::nullopt);
    OnMainThread(adb_auth_init);
    ASSERT_EQ(stored_keys(), 1U);

    const UniqueFd device = Attach("phone", [&](atransport*) {
        on_packet = [](const apacket& p, atransport* t) { send_auth_response(p.data, p.msg.data_length, t); };
    });
    const std::string token = "twenty bytes exactly";
    const std::string challenge = wire_packet("AUTH", 1, 0, token);
    const std::string offer = wire_packet("AUTH", 3, 0, ReadFile(".android/adbkey.pub") + '\0');

    write_all(device.Get(), challenge);
    const std::string answer = read_bytes(device.Get(), 24 + 256);
    EXPECT_EQ(answer, wire_packet("AUTH", 2, 0, answer.substr(24)));
    WriteFile("token", token);
    WriteFile("signature", answer.substr(24));
    EXPECT_EQ(openssl("pkeyutl -verify -inkey .android/adbkey -pkeyopt digest:sha1 -in token -sigfile signature"),
              "Signature Verified Successfully\n");

    // The short token uses up the key's next turn without an answer.
    write_all(device.Get(), challenge + wire_packet("AUTH", 1, 0, "short") + challenge);
    EXPECT_EQ(read_bytes(device.Get(), 2 * offer.size()), offer + offer);
}

TEST_F(KeyStore, VendorKeysAreLoadedOnceEachAlsoWhenTheyArriveLater)
{
    const auto new_key = [] { return openssl("genrsa 1024"); };
    const std::string first = new_key();
    WriteFile("single.adb_key", new_key());
    WriteFile("vendor/first.adb_key", first);
    WriteFile("vendor/copy.adb_key", first);
    WriteFile("vendor/other_name.pem", new_key());
    WriteFile("vendor/deeper/ignored.adb_key", new_key());
    WriteFile("vendor/locked.adb_key", openssl("genrsa -aes128 -passout pass:secret 1024"));
    WriteFile("vendor/garbage.adb_key", "garbage");
    const ScopedEnv vendor_keys("ADB_VENDOR_KEYS", "vendor::missing:single.adb_key");
    const size_t before = stored_keys();
    OnMainThread(adb_auth_init);
    EXPECT_EQ(stored_keys(), before + 3);

    // The moved key comes second, so once it is in, the other file has been seen while it was still empty.
    const UniqueFd slow(open("vendor/slow.adb_key", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    WriteFile("moved", new_key());
    ASSERT_EQ(std::rename("moved", "vendor/moved.adb_key"), 0);
    EXPECT_TRUE(WaitUntil([&] { return stored_keys() == before + 4; }));
    WriteFile("vendor/slow.adb_key", new_key());
    EXPECT_TRUE(WaitUntil([&] { return stored_keys() == before + 5; }));
}
