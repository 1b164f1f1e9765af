#include "CryptUtil.h"
#include "Hex.h"
#include "TestSupport.h"
#include "md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace ku::crypto;
using namespace std::string_literals;

namespace {

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

struct Digest {
    std::string Text() const { return HexText(bytes, sizeof bytes); }

    unsigned char bytes[16] = {};
};

constexpr char kUntouched[] = "00000000000000000000000000000000";
constexpr char kMd5Of3000As[] = "6CA003D00C9BB4569A4A27D751DB7A89";

} // namespace

TEST(Md5, MatchesTheRfcAndMd5sumAroundTheBlockBoundary)
{
    const std::pair<std::string, const char*> cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
        {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
        {std::string(63, 'a'), "B06521F39153D618550606BE297466D5"},
        {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
        {"", kUntouched},
    };
    for (const auto& [message, expected] : cases) {
        Digest digest;
        md5::hash_data(Bytes(message), message.size(), digest.bytes);
        EXPECT_EQ(digest.Text(), expected);
    }
}

TEST(Md5, DoesNotDependOnHowTheMessageIsCut)
{
    const std::string message(3000, 'a');
    for (const std::size_t piece : {1, 63, 64, 65}) {
        md5_context context;
        md5_starts(&context);
        for (std::size_t start = 0; start < message.size(); start += piece)
            md5_update(&context, Bytes(message) + start, std::min(piece, message.size() - start));
        Digest digest;
        md5_finish(&context, digest.bytes);
        EXPECT_EQ(digest.Text(), kMd5Of3000As) << piece;
    }
}

TEST(Md5, OfAFileTellsItsFailuresApart)
{
    const TempDir dir;
    WriteFile(dir / "file", std::string(3000, 'a'));
    Digest digest;
    EXPECT_EQ(md5_file("", digest.bytes), 3);
    EXPECT_EQ(md5_file((dir / "missing").c_str(), digest.bytes), 1);
    EXPECT_EQ(digest.Text(), kUntouched);
    EXPECT_EQ(md5_file(dir.Path().c_str(), digest.bytes), 2);
    EXPECT_EQ(md5_file((dir / "file").c_str(), digest.bytes), 0);
    EXPECT_EQ(digest.Text(), kMd5Of3000As);
}

TEST(HmacMd5, MatchesRfc2202)
{
    const struct {
        std::string key, message, expected;
    } cases[] = {
        {std::string(16, '\x0B'), "Hi There", "9294727A3638BB1C13F48EF8158BFC9D"},
        {"Jefe", "what do ya want for nothing?", "750C783E6AB0B503EAA86E310A5DB738"},
        {std::string(16, '\xAA'), std::string(50, '\xDD'), "56BE34521D144C88DBB8C733F0E8B3F6"},
        {std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6B1AB7FE4BD7BF8F0B62E6CE61B9D0CD"},
        {"", "message", kUntouched},
        {"key", "", kUntouched},
    };
    for (const auto& [key, message, expected] : cases) {
        Digest digest;
        md5_hmac_data(Bytes(key), key.size(), Bytes(message), message.size(), digest.bytes);
        EXPECT_EQ(digest.Text(), expected);
    }
}

TEST(Base64, AppendsOnOneLineAndSkipsWhatItCannotRead)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"\0\xFB\xFF"s, "APv/"},
        {std::string(300, '\0'), std::string(400, 'A')},
    };
    for (const auto& [bytes, text] : cases) {
        std::string encoded = ">", decoded = ">";
        CCryptUtil::Base64Encoder(Bytes(bytes), bytes.size(), encoded);
        CCryptUtil::Base64Decoder(Bytes(text), text.size(), decoded);
        EXPECT_EQ(encoded, ">" + text);
        EXPECT_EQ(decoded, ">" + bytes);
    }

    std::string decoded;
    CCryptUtil::Base64Decoder("YW =\xFFJj\nZ", decoded);
    EXPECT_EQ(decoded, "abc");
}

TEST(Sha1, AppendsUpperCaseDigits)
{
    std::string out = ">";
    CCryptUtil::EncrypBySHA1("abc", out);
    EXPECT_EQ(out, ">A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// The expected texts are those of `openssl enc -des-cbc`.
TEST(Des, UsesTheConfiguredKeysAndVectors)
{
    const std::string plain = "Now is the time for all ";
    {
        const ScopedEnv key("KORVEX_DES_KEY", "0123456789ABCDEF"), vector("KORVEX_DES_IV", "1234567890abcdef");
        EXPECT_EQ(CCryptUtil::EncryptByDES(plain), "5cfN3ocr8nxD6TQAjDicD2g3iEmafAX2YsFqJ+T88nc=");
        EXPECT_EQ(CCryptUtil::EncryptByDES(L"\u4E2D\u6587"), L"pyYbPKWcEP0=");
        EXPECT_EQ(CCryptUtil::DecryptByDES(L"pyYbPKWcEP0="), L"\u4E2D\u6587");
        EXPECT_ANY_THROW(CCryptUtil::DecryptByDES("5cfN3ocr8nw=")); // A whole block, but no padding.
        EXPECT_ANY_THROW(CCryptUtil::DecryptByDES("5cfN"));
    }
    const ScopedEnv key("KORVEX_DES2_KEY", "0123456789ABCDEF"), vector("KORVEX_DES2_IV", "1234567890ABCDEF");
    EXPECT_EQ(CCryptUtil::EncryptByDES2(plain), "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F662C16A27E4FCF277");

    const ScopedEnv malformed("KORVEX_DES2_KEY", "0123");
    EXPECT_THROW(CCryptUtil::EncryptByDES2(plain), std::invalid_argument);
}

TEST(Des, WorksWithItsDefaults)
{
    for (const std::string& plain : {""s, "8 bytes\0"s})
        EXPECT_EQ(CCryptUtil::DecryptByDES(CCryptUtil::EncryptByDES(plain)), plain);
    EXPECT_EQ(CCryptUtil::EncryptByDES2("12345678").size(), 32U);
}
