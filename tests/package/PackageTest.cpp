// What `cmake --install` gives is all that a host needs.

#include "PhoneSamples.h"
#include "StandinPhone.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <future>

using namespace testing;

namespace {

int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

TEST(Package, AHostBuiltAgainstItAloneBacksAPhoneUp)
{
    const ::TempDir folder;
    const ScopedWorkingDirectory inFolder(folder.Path());
    const ScopedEnv cmake("CMAKE", CMAKE_PATH);
    const ScopedEnv source("SOURCE", SOURCE_FOLDER);
    const ScopedEnv build("BUILD", BUILD_FOLDER);

    ASSERT_EQ(Shell(R"("$CMAKE" --install "$BUILD" --prefix "$PWD/first")"), 0);
    std::filesystem::rename("first", "moved");
    EXPECT_THAT(ListFiles("moved"), Each(MatchesRegex("include/korvex/.*\\.h|lib.*/cmake/Korvex/.*\\.cmake|"
                                                      "lib.*/lib(Brisel|Dravelin)\\.so")));
    ASSERT_EQ(Shell(R"("$CMAKE" -G Ninja -S "$SOURCE/examples/small_host" -B host -DCMAKE_PREFIX_PATH="$PWD/moved")"),
              0);
    ASSERT_EQ(Shell(R"("$CMAKE" --build host)"), 0);

    StandinPhone phone(folder / "phone");
    phone::FillWithSamples(phone.Storage());
    WriteFile("said", "");
    auto host = std::async(std::launch::async, Shell, "exec timeout 120 host/small_host >>said");
    ASSERT_TRUE(WaitUntil([] { return ReadFile("said").find("Scan pairing.bmp") != std::string::npos; }));
    phone.Pair("pairing.bmp");

    EXPECT_EQ(host.get(), 0);
    EXPECT_THAT(ListFiles("backup"), IsSupersetOf({"Contact", "photos/Camera/IMG_0002.bmp"}));
}

TEST(Package, TheReadmeShowsTheHostThatIsBuilt)
{
    EXPECT_THAT(ReadFile(SOURCE_FOLDER "/README.md"),
                HasSubstr(ReadFile(SOURCE_FOLDER "/examples/small_host/SmallHost.cpp")));
}

} // namespace
