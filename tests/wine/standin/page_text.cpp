// Pure text steps of the stand-in browser control (see page_text.h).
#include "tests/wine/standin/page_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace standin {
namespace {

// Turns page source, header templates and addresses into plain strings for the control. ParsePage
// makes one pass over the HTML: raw characters gather in a paragraph buffer, and each block
// boundary decodes the entities, collapses the white space and stores what is left. The other
// public functions stand apart from it: they expand header codes, match address patterns, turn
// addresses into file paths, quote text for a log and wrap text to a measured width. Nothing is
// kept between calls, so they can be called in any order.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A raw 0xA0 byte is not in this set, so it survives Collapse, while a no-break space written as
// an entity becomes an ordinary blank.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The cast matters where char is signed: std::isalnum is undefined for negative values other than
// EOF, and bytes from 0x80 up would be negative.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Position of the first case-insensitive occurrence of needle at or after from.
size_t FindNoCase(const std::string& hay, const std::string& needle, size_t from) {
    if (needle.empty()) return from;
    // Adding on the left avoids a subtraction that would wrap around when hay is shorter than
    // needle.
    for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
        // Only hay is lowered in the comparison, so needle has to arrive in lower case.
        size_t k = 0;
        while (k < needle.size() && Lower(hay[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string::npos;
}

// Decodes one entity starting at text[i] == '&'; appends the result and
// returns the index after it. An unknown entity is copied as it stands.
size_t DecodeEntity(const std::string& text, size_t i, std::string* out) {
    // The scan takes at most ten name characters, just enough for "#x" and eight digits.
    size_t end = i + 1;
    while (end < text.size() && end - i <= 10 && (IsAlnum(text[end]) || text[end] == '#')) ++end;
    // Only the ampersand is consumed here, so the caller reads the rest as ordinary text: "AT&T"
    // comes out unchanged.
    if (end >= text.size() || text[end] != ';' || end == i + 1) {
        out->push_back('&');
        return i + 1;
    }
    std::string name = text.substr(i + 1, end - i - 1);
    long code = -1;
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string digits = name.substr(hex ? 2 : 1);
        // Eight hex digits can exceed a 32-bit long. strtol then returns the largest long, which
        // ends as '?' below.
        if (!digits.empty() && digits.size() <= 8) {
            char* stop = nullptr;
            code = std::strtol(digits.c_str(), &stop, hex ? 16 : 10);
            // Digits followed by anything else spoil the whole entity: "&#12z;" is copied as it
            // stands, while "&#x41;" gives 65, the letter A.
            if (*stop != '\0') code = -1;
        }
    } else {
        static const struct { const char* name; int code; } kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
            {"nbsp", ' '}, {"copy", 0xA9}, {"reg", 0xAE},
        };
        // Names are compared with their case, so "&AMP;" counts as unknown.
        for (const auto& e : kNamed) {
            if (name == e.name) code = e.code;
        }
    }
    if (code < 0) {
        out->push_back('&');
        return i + 1;
    }
    if (code == 0xA0) code = ' ';
    // The output holds one byte a character. Zero and codes above 255 become '?', so "&#8364;"
    // gives '?' and no zero byte enters the text.
    out->push_back(code > 0 && code < 256 ? static_cast<char>(code) : '?');
    return end + 1;
}

// Decoded output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
std::string DecodeEntities(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            i = DecodeEntity(text, i, &out);
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// Collapses runs of white space to one blank and trims both ends.
std::string Collapse(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (IsSpace(c)) {
            // A blank is only noted here and written when the next visible character arrives.
            // Trailing white space therefore vanishes, and leading white space is dropped because
            // out is still empty.
            blank = !out.empty();
        } else {
            if (blank) out.push_back(' ');
            blank = false;
            out.push_back(c);
        }
    }
    return out;
}

// Value of attribute `name` inside the text of a start tag (without < >).
std::string AttributeValue(const std::string& tag, const std::string& name) {
    // The first attribute of that name wins, and name must be in lower case. A missing attribute
    // and an empty one both give an empty string.
    size_t i = 0;
    while (i < tag.size() && !IsSpace(tag[i])) ++i;  // skip the tag name
    while (i < tag.size()) {
        while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/')) ++i;
        size_t start = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
        std::string attr;
        for (size_t k = start; k < i; ++k) attr.push_back(Lower(tag[k]));
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        std::string value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && IsSpace(tag[i])) ++i;
            // A quoted value runs to the same quote mark and may hold blanks. An unquoted one ends
            // at white space only, so src=a/b.htm keeps its slash.
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                while (i < tag.size() && tag[i] != quote) value.push_back(tag[i++]);
                if (i < tag.size()) ++i;
            } else {
                while (i < tag.size() && !IsSpace(tag[i])) value.push_back(tag[i++]);
            }
        }
        // The comparison waits until the value has been read, so that text inside another
        // attribute's value, as in alt="x src=y", is not taken for a name.
        if (attr == name) return DecodeEntities(value);
        if (start == i) ++i;  // never stall on a stray character
    }
    return std::string();
}

// Expects a lower-case name. Table cells are left out on purpose of the caller's logic: ParsePage
// puts a blank between them, which keeps a row in one paragraph.
bool IsBlockTag(const std::string& name) {
    static const char* const kBlocks[] = {
        "p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "tr",
        "table", "blockquote", "pre", "hr", "center", "dt", "dd", "dl", "form", "address",
        "body", "html", "caption", "thead", "tbody", "tfoot", "section", "article", "header",
        "footer", "nav", "main",
    };
    for (const char* b : kBlocks) {
        if (name == b) return true;
    }
    return false;
}

}  // namespace

PageDocument ParsePage(const std::string& html) {
    PageDocument doc;
    std::string paragraph;
    bool have_title = false;
    // While this is set, loose text is dropped. Either </head> or <body> clears it, so a head
    // without an end tag still ends at the body.
    bool in_head = false;
    auto flush = [&]() {
        // Decoding comes before collapsing so that runs of "&nbsp;" shrink like other blanks. It
        // also waits until the tags are gone, so "&lt;b&gt;" cannot turn into markup.
        std::string text = Collapse(DecodeEntities(paragraph));
        // Empty paragraphs are dropped, which lets the tag branches flush freely, even twice in a
        // row.
        if (!text.empty()) doc.paragraphs.push_back(text);
        paragraph.clear();
    };
    // Skips to just after the end tag `</name`...`>`, or to the end of the text.
    auto skip_to_end_tag = [&](size_t from, const std::string& name) {
        size_t close = FindNoCase(html, "</" + name, from);
        if (close == std::string::npos) return html.size();
        size_t gt = html.find('>', close);
        return gt == std::string::npos ? html.size() : gt + 1;
    };

    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c != '<') {
            if (!in_head) paragraph.push_back(c);
            ++i;
            continue;
        }
        // Comments are taken before the tag scan, since they may hold '>' or a lone quote mark. An
        // unclosed one swallows the rest of the page.
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        size_t name_start = i + (closing ? 2 : 1);
        // A '<' that starts no tag is kept as text, as in "a < b". After "</" a letter is
        // required.
        const bool markup = name_start < html.size() &&
                            (std::isalpha(static_cast<unsigned char>(html[name_start])) ||
                             (!closing && (html[name_start] == '!' || html[name_start] == '?')));
        if (!markup) {
            if (!in_head) paragraph.push_back(c);
            ++i;
            continue;
        }
        // Find the end of the tag, honouring quoted attribute values.
        size_t j = name_start;
        char quote = 0;
        while (j < html.size()) {
            if (quote) {
                if (html[j] == quote) quote = 0;
            } else if (html[j] == '"' || html[j] == '\'') {
                quote = html[j];
            } else if (html[j] == '>') {
                break;
            }
            ++j;
        }
        const std::string tag = html.substr(name_start, j - name_start);
        // The position moves past the tag before its name is looked at, so the branches below that
        // skip content start searching right behind the '>'.
        i = j < html.size() ? j + 1 : html.size();
        std::string name;
        for (char t : tag) {
            if (!IsAlnum(t)) break;
            name.push_back(Lower(t));
        }
        if (name.empty()) continue;  // <!DOCTYPE ...>, <?xml ...?>

        if (closing) {
            if (name == "head") in_head = false;
            // Text after a block's end tag starts a new paragraph: "<p>one</p>two" gives two.
            // Inline end tags leave the buffer alone, so "<b>x</b>y" stays "xy".
            if (IsBlockTag(name)) flush();
            continue;
        }
        if (name == "head") {
            in_head = true;
        } else if (name == "body") {
            in_head = false;
            flush();
        } else if (name == "title") {
            size_t close = FindNoCase(html, "</title", i);
            // The title is cut straight from the source, so it is found even while in_head drops
            // text, and tags inside it stay as characters. Later titles are skipped without
            // replacing the first.
            const std::string raw = html.substr(i, (close == std::string::npos ? html.size() : close) - i);
            if (!have_title) {
                doc.title = Collapse(DecodeEntities(raw));
                have_title = true;
            }
            i = skip_to_end_tag(i, "title");
        } else if (name == "script" || name == "style") {
            // Script and style content is jumped over whole, because a '<' in it, as in "a<b",
            // would otherwise be read as a tag.
            i = skip_to_end_tag(i, name);
        } else if (name == "iframe") {
            // An entry is added even when src is missing, as an empty string. The content up to
            // the end tag is left out of the text.
            doc.frame_srcs.push_back(AttributeValue(tag, "src"));
            flush();
            i = skip_to_end_tag(i, "iframe");
        } else if (name == "frame") {
            doc.frame_srcs.push_back(AttributeValue(tag, "src"));
        } else if (IsBlockTag(name)) {
            flush();
        } else if (name == "td" || name == "th") {
            // Without this blank, "<td>1</td><td>2</td>" would read "12" instead of "1 2".
            paragraph.push_back(' ');
        }
    }
    // Stores text that no block tag followed.
    flush();
    return doc;
}

HeaderParts ExpandHeader(const std::string& templ, const HeaderFields& fields) {
    std::string parts[3];
    int part = 0;
    int separators = 0;
    for (size_t i = 0; i < templ.size(); ++i) {
        std::string& out = parts[part];
        // An ampersand at the very end has no code after it and is copied.
        if (templ[i] != '&' || i + 1 >= templ.size()) {
            out.push_back(templ[i]);
            continue;
        }
        const char code = templ[++i];
        switch (code) {
            case '&': out.push_back('&'); break;
            // Inserted text is not scanned for codes, so a title such as "R&b" adds no separator.
            // The codes themselves depend on case: 'p' is the page, 'P' the number of pages.
            case 'w': out += fields.title; break;
            case 'u': out += fields.address; break;
            case 'p': out += std::to_string(fields.page); break;
            case 'P': out += std::to_string(fields.pages); break;
            case 'd': out += fields.date; break;
            case 'D': out += fields.long_date; break;
            case 't': out += fields.time; break;
            case 'T': out += fields.time24; break;
            case 'b':
                ++separators;
                // The index stops at 2 to stay inside parts. In "L&bC&bR&bX" the third separator
                // adds nothing, and the right part becomes "RX".
                if (part < 2) ++part;
                break;
            default:
                out.push_back('&');
                out.push_back(code);
                break;
        }
    }
    // One separator: what follows it is the right part, as in the browser's
    // own "&w&bPage &p of &P".
    if (separators == 1) return HeaderParts{parts[0], std::string(), parts[1]};
    // Without a separator the whole text is in the first part and the other two are empty.
    return HeaderParts{parts[0], parts[1], parts[2]};
}

bool MatchesPattern(const std::string& pattern, const std::string& address) {
    // The loop below would let an empty pattern match an empty address; this makes it match
    // nothing.
    if (pattern.empty()) return false;
    size_t p = 0, a = 0;
    size_t star = std::string::npos, resume = 0;
    while (a < address.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(address[a]))) {
            ++p;
            ++a;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star is first taken to cover nothing. Its place and the current address position
            // are kept for a retry.
            star = p++;
            resume = a;
        } else if (star != std::string::npos) {
            // On a mismatch the latest star takes one more character and matching resumes behind
            // it. For "*ab" on "aab", 'b' fails against the second 'a', the star takes the first
            // 'a', and "ab" then matches.
            p = star + 1;
            a = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool LocalPathFromAddress(const std::string& address, std::string* path) {
    size_t colon = address.find(':');
    std::string scheme;
    if (colon != std::string::npos) {
        for (size_t k = 0; k < colon; ++k) scheme.push_back(Lower(address[k]));
    }
    // A single letter before the colon is a drive, so "C:\a.htm" counts as a path and not as an
    // address with a scheme.
    bool is_scheme = scheme.size() >= 2;
    for (char s : scheme) {
        if (!std::isalpha(static_cast<unsigned char>(s)) && s != '+' && s != '-' && s != '.') is_scheme = false;
    }
    if (!is_scheme) {
        *path = address;
        // A plain path is passed on as it stands, without decoding percent signs.
        return !address.empty();
    }
    // Other schemes have no local path, and *path is left untouched.
    if (scheme != "file") return false;

    std::string rest = address.substr(colon + 1);
    size_t slashes = 0;
    while (slashes < rest.size() && (rest[slashes] == '/' || rest[slashes] == '\\')) ++slashes;
    rest = rest.substr(slashes);
    const bool drive = rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                       (rest[1] == ':' || rest[1] == '|');
    std::string decoded;
    for (size_t k = 0; k < rest.size(); ++k) {
        // A percent sign without two hex digits behind it is kept as a character.
        if (rest[k] == '%' && k + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[k + 2]))) {
            decoded.push_back(static_cast<char>(std::strtol(rest.substr(k + 1, 2).c_str(), nullptr, 16)));
            k += 2;
        } else {
            decoded.push_back(rest[k] == '/' ? '\\' : rest[k]);
        }
    }
    if (drive) {
        decoded[1] = ':';
        *path = decoded;
    } else if (slashes == 2) {
        *path = "\\\\" + decoded;  // file://host/share/... is a UNC path
    } else {
        *path = "\\" + decoded;
    }
    // With nothing after the slashes the answer is false, although *path has already been written.
    return !decoded.empty();
}

std::string LogQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed and
                // would be escaped too; as it is, they pass through unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

std::vector<std::string> WrapText(const std::string& text, int max_width,
                                  const std::function<int(const std::string&)>& width_of) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        if (start == i) break;
        std::string word = text.substr(start, i - start);
        std::string candidate = line.empty() ? word : line + " " + word;
        // The whole candidate is measured each time, as the width of a joined text need not be the
        // sum of its words' widths.
        if (width_of(candidate) <= max_width) {
            line = candidate;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than a line is cut, keeping at least one character a
        // line; its last piece starts the next line.
        size_t pos = 0;
        for (;;) {
            // The first character is accepted unmeasured, so the loop advances even when max_width
            // is zero. With one unit a character and a width of 4, "abcdefghij" gives "abcd" and
            // "efgh", and "ij" stays open for the next word.
            size_t fit = 1;
            while (pos + fit < word.size() && width_of(word.substr(pos, fit + 1)) <= max_width) ++fit;
            if (pos + fit >= word.size()) break;
            lines.push_back(word.substr(pos, fit));
            pos += fit;
        }
        line = word.substr(pos);
    }
    // Empty or blank text still yields one empty line, so the result has at least one entry.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

}  // namespace standin
