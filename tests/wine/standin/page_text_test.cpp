// Native tests of the stand-in browser control's pure text steps.
#include "tests/wine/standin/page_text.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

// One page covers the usual cases at once. The <br> splits the paragraph into two entries, the
// &#37; after "up 5" decodes to a percent sign, and neither the comment, the script nor the text
// inside the <iframe> reaches the paragraphs. Entities are decoded in attributes too, so
// b&amp;c.html becomes b&c.html.
TEST(StandInParsePage, TitleTextAndFrames) {
    const PageDocument doc = ParsePage(
        "<!DOCTYPE html><html><head><title> Quarterly\n  report &amp; notes</title>"
        "<style>p { color: red }</style><meta charset=x></head>"
        "<body><h1>Sales</h1><p>North  region<br>up 5&#37;</p>"
        "<!-- hidden <p>comment</p> -->"
        "<script>document.write('<p>no</p>')</script>"
        "<iframe src=\"a.html\">fallback text</iframe>"
        "<IFRAME SRC='b&amp;c.html'></IFRAME>"
        "<p>Total: 3 &lt; 4</p></body></html>");
    EXPECT_EQ(doc.title, "Quarterly report & notes");
    const std::vector<std::string> expected = {"Sales", "North region", "up 5%", "Total: 3 < 4"};
    EXPECT_EQ(doc.paragraphs, expected);
    const std::vector<std::string> frames = {"a.html", "b&c.html"};
    EXPECT_EQ(doc.frame_srcs, frames);
}

// The tag name must match as a whole, because "frameset" begins with "frame" and would otherwise
// add a third entry. The two frames also vary the syntax: an unquoted src, then a src that follows
// another attribute and ends in "/>".
TEST(StandInParsePage, FramesetCountsFramesNotTheSet) {
    const PageDocument doc = ParsePage(
        "<html><frameset cols=\"50%,50%\"><frame src=left.html><frame name=r src=\"right.html\"/>"
        "</frameset></html>");
    const std::vector<std::string> frames = {"left.html", "right.html"};
    EXPECT_EQ(doc.frame_srcs, frames);
    EXPECT_TRUE(doc.paragraphs.empty());
}

// A '<' followed by a blank is text, while "<b" at the end of the input is an unfinished tag and
// is dropped. In the entity row &#x41; is 65, which gives 'A', &#999; is above 255 and gives '?',
// and the unknown name and the lone '&' stay as written. Table cells don't start a new paragraph
// but are kept apart by a blank, hence "a b".
TEST(StandInParsePage, MalformedInputNeverLosesPlainText) {
    struct Case {
        const char* html;
        const char* title;
        std::vector<std::string> paragraphs;
    } cases[] = {
        {"", "", {}},
        {"plain text only", "", {"plain text only"}},
        {"a < b and c > d", "", {"a < b and c > d"}},
        {"<title>unterminated", "unterminated", {}},
        {"<p>open tag <b", "", {"open tag"}},
        {"x <!-- never closed", "", {"x"}},
        {"<title>one</title><title>two</title>body", "one", {"body"}},
        {"&unknown; &#999; &#x41; &", "", {"&unknown; ? A &"}},
        {"<p title=\"a>b\">quoted</p>", "", {"quoted"}},
        {"<td>a</td><td>b</td>", "", {"a b"}},
    };
    for (const Case& c : cases) {
        // Names the failing row in the test output, as all rows share the same assertions.
        SCOPED_TRACE(c.html);
        const PageDocument doc = ParsePage(c.html);
        EXPECT_EQ(doc.title, c.title);
        EXPECT_EQ(doc.paragraphs, c.paragraphs);
    }
}

// A single &b leads straight to the right part, and the centre is filled when there are two. Codes
// are read from left to right, so in "&&b" the pair "&&" is used up first and the b stays plain
// text. Case matters: &p gives 2 and &P gives 5.
TEST(StandInExpandHeader, CodesAndAlignment) {
    HeaderFields f;
    f.title = "Report";
    f.address = "file:///C:/r.html";
    f.page = 2;
    f.pages = 5;
    f.date = "12/18/2026";
    f.long_date = "Friday, December 18, 2026";
    f.time = "4:30:00 PM";
    f.time24 = "16:30:00";
    struct Case {
        const char* templ;
        HeaderParts want;
    } cases[] = {
        {"", {"", "", ""}},
        {"&w", {"Report", "", ""}},
        {"&w&bPage &p of &P", {"Report", "", "Page 2 of 5"}},
        {"&bright only", {"", "", "right only"}},
        {"L&bC&bR", {"L", "C", "R"}},
        {"&u&b&b&d", {"file:///C:/r.html", "", "12/18/2026"}},
        {"L&bC&bR&bmore", {"L", "C", "Rmore"}},
        {"Tom && Jerry", {"Tom & Jerry", "", ""}},
        {"&&b is not a separator", {"&b is not a separator", "", ""}},
        {"&D &t &T", {"Friday, December 18, 2026 4:30:00 PM 16:30:00", "", ""}},
        {"&x unknown, trailing &", {"&x unknown, trailing &", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        const HeaderParts got = ExpandHeader(c.templ, f);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.centre, c.want.centre);
        EXPECT_EQ(got.right, c.want.right);
    }
}

// The whole address has to match, so "*.htm" does not accept "page.html". A '?' needs exactly one
// character: "a?.html" takes "ab.html" but not "a.html". '*' accepts an empty address, yet an
// empty pattern does not.
TEST(StandInMatchesPattern, Table) {
    struct Case {
        const char* pattern;
        const char* address;
        bool match;
    } cases[] = {
        {"", "", false},
        {"", "anything", false},
        {"*", "", true},
        {"*", "C:\\a.html", true},
        {"*refused*", "C:\\pages\\REFUSED.html", true},
        {"*refused*", "C:\\pages\\ok.html", false},
        {"http://*", "http://example.test/", true},
        {"http://*", "file:///C:/x.html", false},
        {"C:\\a?.html", "c:\\ab.html", true},
        {"C:\\a?.html", "c:\\a.html", false},
        {"*.htm", "page.html", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.address);
        EXPECT_EQ(MatchesPattern(c.pattern, c.address), c.match);
    }
}

TEST(StandInLocalPath, Table) {
    struct Case {
        const char* address;
        bool local;
        const char* path;
    } cases[] = {
        {"C:\\pages\\a.html", true, "C:\\pages\\a.html"},
        {"pages\\a.html", true, "pages\\a.html"},
        {"file:///C:/pages/a%20b.html", true, "C:\\pages\\a b.html"},
        {"FILE://C|/a.html", true, "C:\\a.html"},
        {"file://server/share/a.html", true, "\\\\server\\share\\a.html"},
        {"file:///tmp/a.html", true, "\\tmp\\a.html"},
        {"http://example.test/a.html", false, ""},
        {"about:blank", false, ""},
        {"", false, ""},
        {"file:", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string path;
        EXPECT_EQ(LocalPathFromAddress(c.address, &path), c.local);
        // For refused addresses the content of path is left open, so it is not checked.
        if (c.local) {
            EXPECT_EQ(path, c.path);
        }
    }
}

// Control character 1 is written as the four characters \x01, whereas byte 0xe9 passes through
// unchanged because it is no control character.
TEST(StandInLogQuote, EscapesKeepOneLine) {
    EXPECT_EQ(LogQuote(""), "\"\"");
    EXPECT_EQ(LogQuote("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
    EXPECT_EQ(LogQuote("x\ny\r\t\x01"), "\"x\\ny\\r\\t\\x01\"");
    EXPECT_EQ(LogQuote("caf\xe9"), "\"caf\xe9\"");
}

// A word that is too long starts on a line of its own: with width 4, "ab abcdefgh" gives "ab",
// "abcd", "efgh". Width 0 still puts one character on each line, so wrapping always moves forward.
TEST(StandInWrapText, FitsWidthAndCutsLongWords) {
    // One unit per character makes the expected lines easy to read.
    auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {""}},
        {"short", 10, {"short"}},
        {"the quick brown fox", 10, {"the quick", "brown fox"}},
        {"  spaced   out  ", 20, {"spaced out"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
        {"wide", 0, {"w", "i", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrapText(c.text, c.width, width), c.lines);
    }
}

}  // namespace
}  // namespace standin
