// Pure text steps of the stand-in browser control: reading a page, expanding
// header and footer templates, matching refused addresses, writing log fields.
// No platform calls here, so every step is tested natively with tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace standin {

// What the stand-in takes from an HTML page.
struct PageDocument {
    std::string title;                    // text of the first <title>, blanks collapsed
    std::vector<std::string> paragraphs;  // visible text, one entry per block
    std::vector<std::string> frame_srcs;  // src of each <iframe>/<frame>, in page order
};

// Reads title, visible text and frames from an HTML text. Tags are removed,
// <script>, <style>, <head> content and comments are skipped, the common
// character entities are decoded (characters above 255 become '?').
PageDocument ParsePage(const std::string& html);

// A header or footer template split at its alignment separators and expanded.
struct HeaderParts {
    std::string left;
    std::string centre;
    std::string right;
};

// Values the template codes stand for.
struct HeaderFields {
    std::string title;      // &w
    std::string address;    // &u
    int page = 1;           // &p
    int pages = 1;          // &P
    std::string date;       // &d
    std::string long_date;  // &D
    std::string time;       // &t
    std::string time24;     // &T
};

// Expands &w &u &p &P &d &D &t &T and && and splits at &b, as the browser
// does: "left&bright", "left&bcentre&bright". Text after a third &b stays in
// the right part.
// An unknown code, or a lone '&' at the end, is kept as written.
HeaderParts ExpandHeader(const std::string& templ, const HeaderFields& fields);

// Case-insensitive match of a whole address against a pattern where '*'
// matches any run of characters and '?' any one character. An empty pattern
// matches nothing.
bool MatchesPattern(const std::string& pattern, const std::string& address);

// Turns a file:// URL or a plain path into a Windows path; returns false for
// addresses that are not local files (http:, about:, ...).
bool LocalPathFromAddress(const std::string& address, std::string* path);

// Quotes a text for the log: "..." with backslash, quote and control
// characters escaped, so a log line is always one line.
std::string LogQuote(const std::string& text);

// Splits text into lines no wider than max_width, measured by width_of.
// Words longer than a line are cut. Always returns at least one line.
std::vector<std::string> WrapText(const std::string& text, int max_width,
                                  const std::function<int(const std::string&)>& width_of);

}  // namespace standin
