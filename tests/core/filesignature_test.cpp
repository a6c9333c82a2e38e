// What a file's first bytes say it is: the pictures a browser shows, and the binary files that are
// never a page, told apart from texts that happen to begin alike.
#include "core/filesignature.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace inkwell {
namespace {

using namespace std::string_literals;

const std::string kPng
    = testing::requiredFileBytes(std::filesystem::path(INKWELL_TEST_DATA) / "archive/outside/green.png");
const std::string kBmp = "BM"s + std::string(12, '\0') + "\x28\0\0\0"s + std::string(40, '\0');

TEST(PictureBytes, KnowsPicturesBySignatureOnly)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool picture;
    };
    const std::vector<Case> cases {
        { "png", kPng, true },
        { "jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, true },
        { "gif87", "GIF87a\x01\0\x01\0"s, true },
        { "gif89", "GIF89a\x01\0\x01\0"s, true },
        { "webp", "RIFF\x24\0\0\0WEBPVP8 "s, true },
        { "bmp", kBmp, true },
        { "ico", "\0\0\1\0\1\0\x10\x10"s, true },
        { "svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true },
        { "svgWithProlog",
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\n<svg>\n</svg>",
            true },
        { "text", "password=hunter2\n", false },
        { "empty", "", false },
        { "pngCutShort", kPng.substr(0, 7), false },
        { "textBeginningWithBM", "BMW 320i, 2004, silver, for sale\n", false },
        { "riffButNotWebp", "RIFF\x24\0\0\0WAVEfmt "s, false },
        { "icoWithNoImages", "\0\0\1\0\0\0"s, false },
        { "cursorIsNotIco", "\0\0\2\0\1\0"s, false },
        { "htmlHoldingSvg", "<html><svg></svg></html>", false },
        { "svgPrefixOfAnotherName", "<svgfont>", false },
        { "unendedComment", "<!-- <svg>", false },
        { "privateKey", "-----BEGIN OPENSSH PRIVATE KEY-----\n", false },
        // Pictures no browser shows are not taken as pictures where one is expected.
        { "tiff", "II*\0\x08\0\0\0"s, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPictureBytes(c.bytes), c.picture) << c.name;
}

// A Windows program: "MZ", and at 0x3C the offset of its "PE" header.
std::string windowsProgram(std::uint32_t peAt, std::string_view pe = std::string_view("PE\0\0", 4))
{
    std::string bytes = "MZ\x90\0"s + std::string(0x3C - 4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((peAt >> (8 * i)) & 0xFF);
    bytes.resize(peAt, '\0');
    return bytes.append(pe).append(20, '\0');
}

// A tar file's first header: a name, then the format's name 257 bytes in.
std::string tarHeader(std::string_view magic)
{
    std::string bytes = "page.html"s;
    bytes.resize(257, '\0');
    return bytes.append(magic).append(512 - 257 - magic.size(), '\0');
}

TEST(BinaryKind, NamesWhatIsNeverAPageAndLeavesTextsAlone)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::optional<BinaryKind> kind;
    };
    using K = BinaryKind;
    const std::vector<Case> cases {
        { "png", kPng, K::Picture },
        { "jpeg",
            "\xFF\xD8\xFF\xE1\0\x10"
            "Exif"s,
            K::Picture },
        { "gif", "GIF89a\x01\0\x01\0"s, K::Picture },
        { "webp", "RIFF\x24\0\0\0WEBPVP8 "s, K::Picture },
        { "bmp", kBmp, K::Picture },
        { "ico", "\0\0\1\0\1\0\x10\x10"s, K::Picture },
        { "tiffLittleEndian", "II*\0\x08\0\0\0"s, K::Picture },
        { "tiffBigEndian", "MM\0*\0\0\0\x08"s, K::Picture },
        { "avif",
            "\0\0\0\x1C"
            "ftypavif\0\0\0\0"s,
            K::Picture },
        { "heic",
            "\0\0\0\x18"
            "ftypheic\0\0\0\0"s,
            K::Picture },
        { "photoshop", "8BPS\0\1\0\0\0\0\0\0"s, K::Picture },
        { "pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"s, K::Pdf },
        { "zip", "PK\3\4\x14\0\0\0\x08\0"s, K::Archive },
        { "emptyZip", "PK\5\6"s + std::string(18, '\0'), K::Archive },
        { "gzip", "\x1F\x8B\x08\0\0\0\0\0\0\x03"s, K::Archive },
        { "bzip2", "BZh91AY&SY\x12\x34"s, K::Archive },
        { "xz",
            "\xFD"
            "7zXZ\0\0\x04"s,
            K::Archive },
        { "sevenZip", "7z\xBC\xAF\x27\x1C\0\x04"s, K::Archive },
        { "rar", "Rar!\x1A\x07\x01\0"s, K::Archive },
        { "zstd", "\x28\xB5\x2F\xFD\x24\x04"s, K::Archive },
        { "debianPackage", "!<arch>\ndebian-binary   "s, K::Archive },
        { "posixTar",
            tarHeader(std::string_view("ustar\0"
                                       "00",
                8)),
            K::Archive },
        { "gnuTar", tarHeader(std::string_view("ustar  \0", 8)), K::Archive },
        { "officeCompoundFile", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"s, K::Archive },
        { "elf",
            "\x7F"
            "ELF\x02\x01\x01\0"s,
            K::Program },
        { "windowsProgram", windowsProgram(0x80), K::Program },
        { "machO", "\xCF\xFA\xED\xFE\x07\0\0\x01"s, K::Program },
        { "javaClass", "\xCA\xFE\xBA\xBE\0\0\0\x34"s, K::Program },
        { "webAssembly", "\0asm\1\0\0\0"s, K::Program },

        // Texts, however they begin.
        { "html", "<!DOCTYPE html><html><body>PK</body></html>", std::nullopt },
        { "gb18030Text", "\xCE\xD2\xB5\xC4\xD6\xF7\xD2\xB3", std::nullopt },
        { "utf16WithMark", "\xFF\xFE<\0h\0t\0m\0l\0>\0"s, std::nullopt },
        { "utf8WithMark", "\xEF\xBB\xBF<p>x</p>", std::nullopt },
        { "svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::nullopt },
        { "empty", "", std::nullopt },
        { "wordBZh", "BZh, a word of its own, begins this text.\n", std::nullopt },
        { "wordMZ", "MZ was the first thing written here, and a long line follows it to make 64 bytes.\n",
            std::nullopt },
        { "mzWithAnOffsetOutside", windowsProgram(0x80).substr(0, 0x70), std::nullopt },
        { "mzWithoutPE", windowsProgram(0x80, "NE\0\0"), std::nullopt },
        { "pdfWordInText", "%PDF is how such files begin", std::nullopt },
        { "ustarWordAt257", std::string(257, 'x') + "ustar is not followed by a zero here", std::nullopt },
        { "shellScript", "#!/bin/sh\necho hello\n", std::nullopt },
        { "pngCutShort", kPng.substr(0, 7), std::nullopt },
        { "midiIsNotAKnownKind", "MThd\0\0\0\x06"s, std::nullopt },
    };
    for (const Case& c : cases) {
        const auto kind = binaryKind(c.bytes);
        EXPECT_EQ(kind, c.kind) << c.name << ": " << (kind ? static_cast<int>(*kind) : -1);
    }
}

} // namespace
} // namespace inkwell
