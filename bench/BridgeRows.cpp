// Pushing and pulling a large file through the debug-bridge client.

#include "Addin.h"
#include "Loopback.h"
#include "Rows.h"
#include "Samples.h"
#include "Stage.h"
#include "StandinBridge.h"

#include <filesystem>
#include <fstream>
#include <future>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr char kExecuteADBCommand[] = "_Z17ExecuteADBCommandRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS4_";
constexpr char kSerial[] = "KX0001";
constexpr char kFloor[] = "a file-to-socket-to-file copy";
constexpr std::size_t kMebibyte = 1024 * 1024;
constexpr std::size_t kPieceSize = 64 * 1024;

Cost Execute(const std::string& commandLine)
{
    void* library = dlopen(BuiltAddinPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? dlsym(library, kExecuteADBCommand) : nullptr;
    Require(entry != nullptr, "the add-in to load, with ExecuteADBCommand");
    std::string output;
    return TimeAndMemory(
        [&] { reinterpret_cast<void (*)(const std::string&, std::string&)>(entry)(commandLine, output); });
}

/// Only the last piece is short: writes of odd sizes, as a socket yields them, would slow the file down.
void Pour(UniqueFd from, UniqueFd to)
{
    char piece[kPieceSize];
    for (ssize_t count = 1; count > 0;) {
        std::size_t size = 0;
        while (size < sizeof piece && (count = read(from.Get(), piece + size, sizeof piece - size)) > 0)
            size += count;
        Require(count >= 0 && stage::WriteAll(to.Get(), {piece, size}), "a plain copy");
    }
}

Cost CopyThroughSocket(const std::string& source, const std::string& target)
{
    const UniqueFd listener = loopback::Listen(loopback::kLocalhost, 0);
    return TimeAndMemory([&] {
        UniqueFd socket = loopback::Connect(loopback::kLocalhost, loopback::PortOf(listener.Get()));
        Require(static_cast<bool>(socket), "a connection for the plain copy");
        auto received = std::async(std::launch::async, Pour, loopback::Accept(listener.Get()),
                                   UniqueFd(open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, DEFFILEMODE)));
        Pour(UniqueFd(open(source.c_str(), O_RDONLY | O_CLOEXEC)), std::move(socket));
        received.get();
    });
}

void WriteSample(const std::string& path, int mebibytes)
{
    std::ofstream file(path, std::ios::binary);
    for (int index = 0; index < mebibytes; ++index)
        file << SampleBytes(kMebibyte, index);
    Require(file.flush().good(), "room for " + path);
}

} // namespace

void BridgeRows(const Plan& plan, const Table& table)
{
    StandinBridge bridge;
    bridge.AddDevice({kSerial});
    bridge.Start();
    const std::string onDesktop = "film.mp4";
    const std::string onPhone = bridge.DevicePath(kSerial, "/sdcard/film.mp4");
    WriteSample(onDesktop, plan.bridgeMebibytes);
    const std::size_t digest = Digest(onDesktop);

    const auto measure = [&](const std::string& command, const std::string& files, const std::string& source,
                             const std::string& target) {
        const auto checked = [&](const Trial& copy) {
            sync(); // Or the disk would still be busy with the round before.
            const Cost cost = InOwnProcess(copy);
            Require(Digest(target) == digest, "the file, unchanged, at " + target);
            std::filesystem::remove(target);
            return cost;
        };
        const Trial work = [&] { return checked([&] { return Execute(command + ' ' + files); }); };
        const Trial floor = [&] { return checked([&] { return CopyThroughSocket(source, target); }); };
        const Comparison costs = InTurn(plan.longRounds, work, floor);
        table.Speed("bridge " + command + ", " + Count(plan.bridgeMebibytes) + " MiB", kFloor,
                    plan.bridgeMebibytes * kMebibyte, costs, 0.8);
        table.AddedMemory("its added memory", kFloor, costs, 16);
    };
    measure("push", "film.mp4 /sdcard/film.mp4", onDesktop, onPhone);
    std::filesystem::rename(onDesktop, onPhone);
    measure("pull", "/sdcard/film.mp4 film.mp4", onPhone, onDesktop);
}
