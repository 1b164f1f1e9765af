// The two built libraries, as the dynamic loader sees them.

#include "Addin.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

#include <dlfcn.h>

using namespace testing;

namespace {

constexpr const char* kCreate = "_ZN19IKorvexMonitorAddin14CreateInstanceE12InstanceType";
constexpr const char* kDestroy = "_ZN19IKorvexMonitorAddin15DestroyInstanceEPS_";
constexpr const char* kCompare = "_ZN2ku4text16string_utility_tIcE14compare_nocaseEPKcS4_";

using Library = std::unique_ptr<void, int (*)(void*)>;

Library Load(const std::string& path)
{
    Library library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL), dlclose);
    if (!library)
        throw std::runtime_error(dlerror());
    return library;
}

std::string Built(const std::string& name)
{
    return BesideExecutable("../lib/" + name);
}

std::vector<std::string> Exports(const std::string& name)
{
    const ScopedEnv path("LIBRARY", Built(name));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> listing(
        popen(R"(nm --dynamic --defined-only --portability "$LIBRARY")", "re"), pclose);
    std::vector<std::string> symbols;
    for (char symbol[1024]; listing && std::fscanf(listing.get(), "%1023s%*[^\n]", symbol) == 1;)
        symbols.emplace_back(symbol);
    return symbols;
}

// The first of the file, because a process keeps the libDravelin that it loaded first.
TEST(BinaryContract, ThePairLoadsFromAnyFolderAndAddsNothingToTheHostsSymbols)
{
    const ::TempDir folder;
    for (const char* name : {"libBrisel.so", "libDravelin.so"})
        std::filesystem::copy_file(Built(name), folder / name);
    const Library library = Load(folder / "libBrisel.so");

    Dl_info settings{};
    ASSERT_NE(dladdr(dlsym(library.get(), "_AtlModuleAndroid"), &settings), 0);
    EXPECT_EQ(settings.dli_fname, folder / "libDravelin.so");
    for (const char* symbol : {kCreate, kCompare, "_AtlModuleAndroid"})
        EXPECT_EQ(dlsym(RTLD_DEFAULT, symbol), nullptr) << symbol;
}

TEST(BinaryContract, TheLibrariesExportTheirInterfaceAndNothingElse)
{
    EXPECT_THAT(Exports("libBrisel.so"), UnorderedElementsAreArray({
                                             kCreate,
                                             kDestroy,
                                             "_ZN19IKorvexMonitorAddinC1Ev",
                                             "_ZN19IKorvexMonitorAddinC2Ev",
                                             "_ZN16HttpServerListenC1Ev",
                                             "_ZN16HttpServerListenC2Ev",
                                             "_ZN16HttpServerListen11HasDataSendEP14HttpServerInfo",
                                             kCompare,
                                             "_ZN2ku4text16string_utility_tIwE14compare_nocaseEPKwS4_",
                                         }));
    EXPECT_THAT(Exports("libDravelin.so"),
                UnorderedElementsAreArray({
                    "_ZN17CKorvexHttpServerC1Ev",
                    "_ZN17CKorvexHttpServerC2Ev",
                    "_ZN14HttpServerInfo8SendDataEPvi",
                    "_ZTV15CKorvexDravelin",
                    "_ZN15CKorvexDravelinD1Ev",
                    "_ZN15CKorvexDravelinD2Ev",
                    "_Z17ExecuteADBCommandRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS4_",
                    "_Z20ExecuteADBCommandNewPiRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS5_",
                    "__adb_server_socket_spec",
                    "kFeatureCmd",
                    "kFeatureShell2",
                    "_AtlModuleAndroid",
                    "g_log",
                }));
}

TEST(BinaryContract, TheExportedTextsCanBeRead)
{
    const Library library = Load(BuiltAddinPath());
    EXPECT_STREQ(static_cast<const char*>(dlsym(library.get(), "__adb_server_socket_spec")), "tcp:5037");
    for (const auto& [symbol, text] : {std::pair{"kFeatureShell2", "shell_v2"}, {"kFeatureCmd", "cmd"}}) {
        const auto* pointer = static_cast<const char* const*>(dlsym(library.get(), symbol));
        EXPECT_STREQ(pointer ? *pointer : nullptr, text);
    }
}

TEST(BinaryContract, TheFactoryMakesOnlyTheAndroidMonitor)
{
    const Library library = Load(BuiltAddinPath());
    const auto create = reinterpret_cast<IKorvexMonitorAddin* (*)(int)>(dlsym(library.get(), kCreate));
    const auto destroy = reinterpret_cast<void (*)(IKorvexMonitorAddin*)>(dlsym(library.get(), kDestroy));
    for (const int type : {0, 2, -1})
        EXPECT_EQ(create(type), nullptr) << type;
    destroy(nullptr);

    const Addin::Monitor monitor(create(1), destroy);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->StartListen(), 0);
    EXPECT_EQ(monitor->RegisterMonitorEvent({}), 0);
    std::string text = "untouched";
    unsigned char* (*decrypt)(unsigned char*, int, std::string&, void*, int&) = nullptr;
    monitor->GetDataFromPlist(text, text, text);
    EXPECT_EQ(monitor->DecryptDataFromBackupDB(text, decrypt, nullptr, {}, nullptr, nullptr), 7);
    EXPECT_EQ(text, "untouched");
}

} // namespace
