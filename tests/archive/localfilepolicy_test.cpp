// Which local files an archive may carry: picture signatures, and the decision for file:// URLs
// over a real folder tree with symbolic links and ".." segments.
#include "archivetestsupport.h"
#include "archive/localfilepolicy.h"
#include "archive/urlresolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace inkwell {
namespace {

using namespace archive_test;
using namespace std::string_literals;

TEST(PictureBytes, KnowsPicturesBySignatureOnly)
{
    const std::string png = ReadFile(std::filesystem::path(INKWELL_TEST_DATA) / "archive/outside/green.png");
    const std::string bmp = "BM"s + std::string(12, '\0') + "\x28\0\0\0"s + std::string(40, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        bool picture;
    };
    const std::vector<Case> cases {
        { "png", png, true },
        { "jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, true },
        { "gif87", "GIF87a\x01\0\x01\0"s, true },
        { "gif89", "GIF89a\x01\0\x01\0"s, true },
        { "webp", "RIFF\x24\0\0\0WEBPVP8 "s, true },
        { "bmp", bmp, true },
        { "ico", "\0\0\1\0\1\0\x10\x10"s, true },
        { "svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true },
        { "svgWithProlog",
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\n<svg>\n</svg>",
            true },
        { "text", "password=hunter2\n", false },
        { "empty", "", false },
        { "pngCutShort", png.substr(0, 7), false },
        { "textBeginningWithBM", "BMW 320i, 2004, silver, for sale\n", false },
        { "riffButNotWebp", "RIFF\x24\0\0\0WAVEfmt "s, false },
        { "icoWithNoImages", "\0\0\1\0\0\0"s, false },
        { "cursorIsNotIco", "\0\0\2\0\1\0"s, false },
        { "htmlHoldingSvg", "<html><svg></svg></html>", false },
        { "svgPrefixOfAnotherName", "<svgfont>", false },
        { "unendedComment", "<!-- <svg>", false },
        { "privateKey", "-----BEGIN OPENSSH PRIVATE KEY-----\n", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPictureBytes(c.bytes), c.picture) << c.name;
}

// root/doc is the trusted folder; root/elsewhere is not; root/doc2 shares doc's name as a prefix.
class LocalFileDecision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(doc() / "style.css", "a{}");
        WriteFile(doc() / "a b.css", "a{}");
        WriteFile(elsewhere() / "secret.css", "a{}");
        WriteFile(root() / "doc2/x.css", "a{}");
        std::filesystem::create_symlink("../elsewhere/secret.css", doc() / "link.css");
        std::filesystem::create_directory_symlink(elsewhere(), doc() / "dirlink");
        std::filesystem::create_symlink(doc() / "style.css", elsewhere() / "back.css");
        ::mkfifo((doc() / "pipe.css").c_str(), 0600);
    }

    std::filesystem::path root() const { return m_root.path(); }
    std::filesystem::path doc() const { return root() / "doc"; }
    std::filesystem::path elsewhere() const { return root() / "elsewhere"; }
    // The URL as the builder meets it: normalised by the URL resolver.
    static std::string Url(const std::string& raw) { return normaliseUrl(raw).value_or("not a url: " + raw); }

    TempFolder m_root;
};

TEST_F(LocalFileDecision, TrustsOnlyWhatLiesBelowTheFoldersWithLinksResolved)
{
    using Verdict = LocalFilePolicy::Verdict;
    const LocalFilePolicy confined(LocalFiles::Confined, { doc() });
    const std::string d = doc().string();
    const std::string e = elsewhere().string();
    struct Case
    {
        const char* name;
        std::string url;
        bool picturePlace;
        Verdict verdict;
        std::string path; // empty: not checked
    };
    const std::vector<Case> cases {
        { "belowTheFolder", "file://" + d + "/style.css", false, Verdict::Include, d + "/style.css" },
        { "localhostHost", "file://localhost" + d + "/style.css", false, Verdict::Include, d + "/style.css" },
        { "encodedBlank", "file://" + d + "/a%20b.css", false, Verdict::Include, d + "/a b.css" },
        { "elsewhere", "file://" + e + "/secret.css", false, Verdict::LeaveOut, e + "/secret.css" },
        { "elsewhereAsPicture", "file://" + e + "/secret.css", true, Verdict::IncludeIfPicture, "" },
        { "symlinkOut", "file://" + d + "/link.css", false, Verdict::LeaveOut, d + "/link.css" },
        { "symlinkOutAsPicture", "file://" + d + "/link.css", true, Verdict::IncludeIfPicture, "" },
        { "folderSymlinkOut", "file://" + d + "/dirlink/secret.css", false, Verdict::LeaveOut, "" },
        { "symlinkIn", "file://" + e + "/back.css", false, Verdict::Include, e + "/back.css" },
        { "dotDotClimbsOut", "file://" + d + "/../elsewhere/secret.css", false, Verdict::LeaveOut,
            e + "/secret.css" },
        { "encodedDotDotClimbsOut", "file://" + d + "/%2e%2e/elsewhere/secret.css", false, Verdict::LeaveOut,
            d + "/../elsewhere/secret.css" },
        { "siblingWithTheSamePrefix", "file://" + d + "2/x.css", false, Verdict::LeaveOut, "" },
        { "missing", "file://" + d + "/missing.css", false, Verdict::Unreadable, d + "/missing.css" },
        { "encodedZero", "file://" + d + "/style.css%00.png", true, Verdict::Unreadable, "" },
        { "namedPipe", "file://" + d + "/pipe.css", true, Verdict::Unreadable, d + "/pipe.css" },
        { "folder", "file://" + d + "/", true, Verdict::Unreadable, "" },
    };
    for (const Case& c : cases) {
        const LocalFilePolicy::Decision decision = confined.decide(Url(c.url), c.picturePlace);
        EXPECT_EQ(decision.verdict, c.verdict) << c.name;
        if (!c.path.empty()) {
            EXPECT_EQ(decision.path, c.path) << c.name;
        }
        EXPECT_EQ(decision.reason.empty(), c.verdict != Verdict::Unreadable)
            << c.name << ": " << decision.reason;
        // What may go in is handed over opened, to be read from there and not by its name again.
        EXPECT_EQ(decision.file.has_value(),
            c.verdict == Verdict::Include || c.verdict == Verdict::IncludeIfPicture)
            << c.name;
    }
    EXPECT_EQ(confined.decide(Url("file://" + d + "/pipe.css"), true).reason, "not a file");

    const LocalFilePolicy all(LocalFiles::All, {});
    EXPECT_EQ(all.decide(Url("file://" + e + "/secret.css"), false).verdict, Verdict::Include);
    const LocalFilePolicy noFolder(LocalFiles::Confined, { root() / "no-such-folder", "" });
    EXPECT_EQ(noFolder.decide(Url("file://" + d + "/style.css"), false).verdict, Verdict::LeaveOut);
}

} // namespace
} // namespace inkwell
