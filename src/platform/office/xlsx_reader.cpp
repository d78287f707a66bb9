// Office Open XML workbooks read with libzip. The worksheets and the shared strings, which
// grow with the data, are parsed with expat as they are unpacked, so memory follows the cells
// kept rather than the XML's size; the small parts (relationships, workbook, styles) are held
// whole with pugixml, within a size no real workbook reaches. Element names are matched
// without their namespace prefix, since producers differ in the prefixes they use.
#include "platform/office/xlsx_reader.h"

#include <expat.h>
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/office/format_table.h"
#include "platform/office/kept_budget.h"
#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/text_codec.h"
#include "platform/rtl/text_trim.h"
#include "platform/rtl/whole_number.h"

namespace office {

namespace {

// ---- the package -------------------------------------------------------------------------

// The most bytes a relationships, workbook or styles part may unpack to: such a part is held
// as a tree of some 16 times its size, and real ones stay far below this.
constexpr std::size_t kMaxSmallPartBytes = std::size_t{8} << 20;

class Package {
public:
    explicit Package(const std::string& path) : m_path(path) {
        int error = 0;
        m_zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (!m_zip) throw WorkbookError(NotWorkbookText(path));
        try {
            refuseRepeatedNames();
        } catch (...) {
            zip_discard(m_zip);  // no destructor runs for a constructor that throws
            throw;
        }
    }
    ~Package() { zip_discard(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Hands the part's bytes to `take` as they are unpacked; false for a part the package
    // lacks. The part is read as far as its compressed data actually goes, never sized by the
    // length the directory declares; past the budget of the whole package reading stops with a
    // message that names the limit.
    bool stream(const std::string& name,
                const std::function<void(const char*, std::size_t)>& take) const {
        const zip_int64_t index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return false;
        zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) throw corrupt();
        struct Closer {
            zip_file_t* file;
            ~Closer() { zip_fclose(file); }
        } closer{file};
        char chunk[64 * 1024];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) {
            m_budget -= static_cast<std::size_t>(
                std::min<zip_int64_t>(got, static_cast<zip_int64_t>(m_budget)));
            if (m_budget == 0) throw WorkbookError(TooLargeText(m_path));
            take(chunk, static_cast<std::size_t>(got));
        }
        if (got < 0) throw corrupt();
        return true;
    }

    pugi::xml_document xml(const std::string& name) const {
        std::string data;
        const bool found = stream(name, [&](const char* bytes, std::size_t size) {
            if (data.size() + size > kMaxSmallPartBytes) throw corrupt();
            data.append(bytes, size);
        });
        pugi::xml_document doc;
        if (found && !doc.load_buffer(data.data(), data.size(), pugi::parse_default))
            throw corrupt();
        return doc;
    }

    bool has(const std::string& name) const {
        return zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE) >= 0;
    }

    WorkbookError corrupt() const { return WorkbookError(NotWorkbookText(m_path)); }
    const std::string& path() const { return m_path; }

private:
    // Parts are found by name without regard to case, so two entries whose names differ in
    // case only are as ambiguous as two of one name: which one a part is cannot be told.
    void refuseRepeatedNames() const {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        std::unordered_set<std::string> seen;
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (!name) throw corrupt();
            if (!seen.insert(rtl::lowerAscii(name)).second)
                throw WorkbookError(RepeatedPartText(m_path, name));
        }
    }

    std::string m_path;
    zip_t* m_zip = nullptr;
    mutable std::size_t m_budget = kMaxPackageBytes + 1;  // bytes still to be read
};

std::string_view localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Parses a part with expat as it is unpacked. The handler has start(depth, local name,
// attributes), end(depth, local name), text(depth, characters), depth 1 being the root
// element's, and wantsText() for whether characters are read where the parser stands. A part
// with a document type declaration is refused: no workbook part has one, and its entities are
// how a small XML file grows large. So is one nesting deeper than kMaxElementDepth.
template <typename Handler>
class StreamParser {
public:
    StreamParser(const Package& package, Handler& handler)
        : m_package(package), m_handler(handler), m_parser(XML_ParserCreate(nullptr)) {
        if (!m_parser) throw std::bad_alloc();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &StreamParser::onStart, &StreamParser::onEnd);
        XML_SetStartDoctypeDeclHandler(m_parser, &StreamParser::onDoctype);
    }
    ~StreamParser() { XML_ParserFree(m_parser); }
    StreamParser(const StreamParser&) = delete;
    StreamParser& operator=(const StreamParser&) = delete;

    // False for a part the package lacks.
    bool parse(const std::string& part) {
        const bool found = m_package.stream(
            part, [&](const char* data, std::size_t size) { feed(data, size, false); });
        if (found) feed(nullptr, 0, true);
        return found;
    }

private:
    void feed(const char* data, std::size_t size, bool last) {
        const XML_Status status =
            XML_Parse(m_parser, data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE);
        if (m_failure) std::rethrow_exception(m_failure);
        if (status != XML_STATUS_OK) throw m_package.corrupt();
    }

    // What a handler throws cannot pass through the C parser: it stops it and is rethrown.
    template <typename Call>
    static void guarded(void* self, Call call) {
        auto* parser = static_cast<StreamParser*>(self);
        if (parser->m_failure) return;
        try {
            call(*parser);
        } catch (...) {
            parser->m_failure = std::current_exception();
            XML_StopParser(parser->m_parser, XML_FALSE);
        }
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        guarded(self, [&](StreamParser& p) {
            if (p.m_depth == kMaxElementDepth) throw WorkbookError(TooDeepText(p.m_package.path()));
            p.m_handler.start(++p.m_depth, localName(name), attributes);
            p.listenForText();
        });
    }
    static void onEnd(void* self, const XML_Char* name) {
        guarded(self, [&](StreamParser& p) {
            p.m_handler.end(p.m_depth--, localName(name));
            p.listenForText();
        });
    }
    // Texts between elements the handler skips are many in a hostile part and never asked for.
    void listenForText() {
        const bool wanted = m_handler.wantsText();
        if (wanted == m_listening) return;
        m_listening = wanted;
        XML_SetCharacterDataHandler(m_parser, wanted ? &StreamParser::onText : nullptr);
    }
    static void onText(void* self, const XML_Char* text, int length) {
        guarded(self, [&](StreamParser& p) {
            p.m_handler.text(p.m_depth, std::string_view(text, static_cast<std::size_t>(length)));
        });
    }
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        guarded(self, [](StreamParser& p) -> void { throw p.m_package.corrupt(); });
    }

    const Package& m_package;
    Handler& m_handler;
    XML_Parser m_parser;
    int m_depth = 0;
    bool m_listening = false;
    std::exception_ptr m_failure;
};

// The value of an attribute named exactly `name`; nullptr when the element has none.
const char* findAttribute(const char** attributes, std::string_view name) {
    for (; attributes[0]; attributes += 2)
        if (name == attributes[0]) return attributes[1];
    return nullptr;
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (auto c : node.children())
        if (localName(c.name()) == name) return c;
    return {};
}

template <typename Visit>
void eachChild(pugi::xml_node node, std::string_view name, Visit visit) {
    for (auto c : node.children())
        if (localName(c.name()) == name) visit(c);
}

pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name) {
    for (auto a : node.attributes())
        if (localName(a.name()) == name) return a;
    return {};
}

pugi::xml_node root(const pugi::xml_document& doc) { return doc.document_element(); }

// "dir/part.xml" and a relationship target resolve to a part name: absolute targets start at
// the package root, relative ones at the source part's folder; "." stays, ".." steps up.
std::string resolvePart(const std::string& sourcePart, const std::string& target) {
    const bool absolute = !target.empty() && target.front() == '/';
    std::string path = absolute ? target : sourcePart.substr(0, sourcePart.rfind('/') + 1) + target;
    std::vector<std::string_view> segments;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string part;
    for (const std::string_view segment : segments)
        part.append(part.empty() ? "" : "/").append(segment);
    return part;
}

std::string relsPartOf(const std::string& part) {
    const auto slash = part.rfind('/') + 1;
    return part.substr(0, slash) + "_rels/" + part.substr(slash) + ".rels";
}

struct Relationship {
    std::string type;
    std::string target;
};

std::map<std::string, Relationship> relationships(const Package& package, const std::string& part) {
    std::map<std::string, Relationship> rels;
    const auto doc = package.xml(relsPartOf(part));
    eachChild(root(doc), "Relationship", [&](pugi::xml_node r) {
        rels[r.attribute("Id").value()] = {r.attribute("Type").value(),
                                           resolvePart(part, r.attribute("Target").value())};
    });
    return rels;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string workbookPart(const Package& package) {
    for (const auto& [id, rel] : relationships(package, ""))
        if (endsWith(rel.type, "/officeDocument")) return rel.target;
    return "xl/workbook.xml";
}

// ---- texts -------------------------------------------------------------------------------

// "_xHHHH_" at `at`: its code in `code`.
bool escapeAt(std::string_view text, std::size_t at, char32_t& code) {
    unsigned value = 0;
    if (at + 6 >= text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_' ||
        std::from_chars(text.data() + at + 2, text.data() + at + 6, value, 16).ptr !=
            text.data() + at + 6)
        return false;
    code = value;
    return true;
}

bool isHighHalf(char32_t code) { return code >= 0xD800 && code < 0xDC00; }
bool isLowHalf(char32_t code) { return code >= 0xDC00 && code < 0xE000; }

// Characters XML cannot carry are written as "_xHHHH_", one outside the basic plane as its two
// UTF-16 halves escaped one after the other; a half without its partner reads as U+FFFD. A
// character never takes more bytes than its escape, so the text is decoded where it stands.
std::string unescapeText(std::string text) {
    if (text.find("_x") == std::string::npos) return text;
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        if (!escapeAt(text, i, code)) {
            text[out++] = text[i++];
            continue;
        }
        i += 7;
        char32_t low = 0;
        if (isHighHalf(code) && escapeAt(text, i, low) && isLowHalf(low)) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 7;
        }
        const std::string character = rtl::u32ToUtf8(std::u32string_view(&code, 1));
        text.replace(out, character.size(), character);
        out += character.size();
    }
    text.resize(out);
    return text;
}

// The text of an <si> or <is>: its <t>s, and the first <t> of each of its runs; phonetic runs
// are not shown. Every character of a <t> counts, blanks too.
class RichText {
public:
    // The characters read are charged to `budget` as they are kept.
    void begin(int depth, KeptBudget& budget) {
        m_budget = &budget;
        m_depth = depth;
        m_text.clear();
        m_collect = 0;
        m_inRun = false;
        m_runHasText = false;
    }
    void start(int depth, std::string_view name) {
        if (depth == m_depth + 1) {
            if (name == "t") m_collect = depth;
            m_inRun = name == "r";
            m_runHasText = false;
        } else if (depth == m_depth + 2 && m_inRun && !m_runHasText && name == "t") {
            m_collect = depth;
            m_runHasText = true;
        }
    }
    void end(int depth) {
        if (depth == m_collect) m_collect = 0;
        if (depth == m_depth + 1) m_inRun = false;
    }
    void text(int depth, std::string_view characters) {
        if (depth == m_collect) m_budget->append(m_text, characters);
    }
    // The text read, once: its characters go to the caller, already charged.
    std::string take() { return unescapeText(std::exchange(m_text, {})); }
    bool wantsText() const { return m_collect != 0; }

private:
    KeptBudget* m_budget = nullptr;
    int m_depth = 0;
    int m_collect = 0;  // the depth of the <t> being read, 0 for none
    bool m_inRun = false;
    bool m_runHasText = false;
    std::string m_text;
};

// A text whose characters were charged as they were read, kept as a cell text: its block is
// charged here.
CellText keptText(std::string text, KeptBudget& budget) {
    CellText kept(std::move(text));
    if (!kept.empty()) budget.charge(kTextBlockBytes);
    return kept;
}

// The <si>s of the shared strings part, each kept once for every cell that names it.
class SharedStringsReader {
public:
    SharedStringsReader(std::vector<CellText>& strings, KeptBudget& budget)
        : m_strings(strings), m_budget(budget) {}

    void start(int depth, std::string_view name, const char**) {
        if (depth == 2 && name == "si") {
            m_inString = true;
            m_text.begin(depth, m_budget);
        } else if (m_inString) {
            m_text.start(depth, name);
        }
    }
    void end(int depth, std::string_view) {
        if (!m_inString) return;
        if (depth > 2) return m_text.end(depth);
        m_budget.chargeGrowth(m_strings);
        m_strings.push_back(keptText(m_text.take(), m_budget));
        m_inString = false;
    }
    void text(int depth, std::string_view characters) {
        if (m_inString) m_text.text(depth, characters);
    }
    bool wantsText() const { return m_inString && m_text.wantsText(); }

private:
    std::vector<CellText>& m_strings;
    KeptBudget& m_budget;
    bool m_inString = false;
    RichText m_text;
};

std::vector<CellText> sharedStrings(const Package& package,
                                    const std::map<std::string, Relationship>& rels,
                                    KeptBudget& budget) {
    std::vector<CellText> strings;
    for (const auto& [id, rel] : rels) {
        if (!endsWith(rel.type, "/sharedStrings")) continue;
        SharedStringsReader reader(strings, budget);
        if (!StreamParser<SharedStringsReader>(package, reader).parse(rel.target))
            throw WorkbookError(MissingPartText(package.path(), rel.target));
    }
    return strings;
}

// ---- styles ------------------------------------------------------------------------------

struct Styles {
    std::shared_ptr<FormatTable> formats;
    std::vector<std::uint32_t> xfFormat;  // per cell style (the "s" of a cell)

    std::uint32_t formatOf(std::uint32_t style) const {
        return style < xfFormat.size() ? xfFormat[style] : 0;
    }
};

Styles readStyles(const Package& package, const std::map<std::string, Relationship>& rels,
                  bool date1904, KeptBudget& budget) {
    Styles styles{std::make_shared<FormatTable>(date1904), {}};
    for (const auto& [id, rel] : rels) {
        if (!endsWith(rel.type, "/styles")) continue;
        // Without it every cell would show in General, and a date as its serial.
        if (!package.has(rel.target))
            throw WorkbookError(MissingPartText(package.path(), rel.target));
        const auto doc = package.xml(rel.target);
        std::unordered_map<int, std::uint32_t> custom;  // numFmtId -> index in the table
        eachChild(child(root(doc), "numFmts"), "numFmt", [&](pugi::xml_node f) {
            custom[f.attribute("numFmtId").as_int()] =
                styles.formats->intern(f.attribute("formatCode").value(), budget);
        });
        eachChild(child(root(doc), "cellXfs"), "xf", [&](pugi::xml_node xf) {
            const int id = xf.attribute("numFmtId").as_int();
            const auto found = custom.find(id);
            styles.xfFormat.push_back(
                found != custom.end() ? found->second
                                      : styles.formats->intern(BuiltinNumberFormat(id), budget));
        });
    }
    return styles;
}

// ---- cells -------------------------------------------------------------------------------

struct CellPlace {
    int row = 0;
    int column = 0;
};

// "AB12"; false when the reference is malformed or names a cell outside the sheet's limits.
bool parseReference(std::string_view ref, CellPlace& place) {
    std::size_t i = 0;
    int column = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
        if (column > kMaxColumns) return false;
    }
    int row = 0;
    const auto end = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
    if (end.ec != std::errc() || end.ptr != ref.data() + ref.size() || !InsideSheet(row, column))
        return false;
    place = {row, column};
    return true;
}

// A row's "r": a number inside the sheet's limits.
bool parseRowNumber(std::string_view text, int& row) {
    const auto end = std::from_chars(text.data(), text.data() + text.size(), row);
    return end.ec == std::errc() && end.ptr == text.data() + text.size() && row >= 1 &&
           row <= kMaxRows;
}

// Whether a number's text that no double holds is too small rather than too large: its first
// significant digit stands after the point once the exponent is applied.
bool underflows(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    long long place = 0;  // the power of ten of the first significant digit
    bool point = false;
    bool significant = false;
    std::size_t i = 0;
    for (; i < text.size() && !significant; ++i) {
        if (text[i] == '.') {
            point = true;
        } else if (text[i] == '0') {
            if (point) --place;
        } else {
            significant = true;
            if (point) --place;
        }
    }
    for (; i < text.size() && !point && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++place;
    const std::size_t e = text.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1LL << 40);
        if (negative) exponent = -exponent;
    }
    return place + exponent < 0;
}

// No spreadsheet stores an infinity or a NaN; from_chars would take "inf" and "nan". A number
// too small for a double reads as 0, as a spreadsheet reads it.
bool readNumber(std::string_view text, double& out) {
    text = rtl::trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto end = std::from_chars(text.data(), text.data() + text.size(), out);
    if (end.ec == std::errc::result_out_of_range && end.ptr == text.data() + text.size() &&
        underflows(text)) {
        out = 0;
        return true;
    }
    return end.ec == std::errc() && end.ptr == text.data() + text.size() && std::isfinite(out);
}

// `length` decimal digits at the front of `text`, taken off it.
bool takeDigits(std::string_view& text, std::size_t length, int& value) {
    if (text.size() < length) return false;
    value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(length);
    return true;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff", then a zone ("Z", "+08:00"), which is not applied:
// the time reads as the file writes it. 24:00:00 is the end of the day, 1.
bool readIsoTime(std::string_view text, double& out) {
    int hour = 0, minute = 0, second = 0, zone = 0;
    double fraction = 0;
    if (!takeDigits(text, 2, hour) || !takeChar(text, ':') || !takeDigits(text, 2, minute))
        return false;
    if (takeChar(text, ':')) {
        if (!takeDigits(text, 2, second)) return false;
        if (takeChar(text, '.') || takeChar(text, ',')) {
            double scale = 0.1;
            std::size_t digits = 0;
            for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]));
                 ++digits, scale /= 10)
                fraction += (text[digits] - '0') * scale;
            if (digits == 0) return false;
            text.remove_prefix(digits);
        }
    }
    if (takeChar(text, '+') || takeChar(text, '-')) {
        // "+08", "+0800" or "+08:00"
        if (!takeDigits(text, 2, zone)) return false;
        const bool colon = takeChar(text, ':');
        if ((colon || !text.empty()) && !takeDigits(text, 2, zone)) return false;
    } else if (!takeChar(text, 'Z')) {
        takeChar(text, 'z');
    }
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && fraction == 0;
    if (!text.empty() || (hour > 23 && !endOfDay) || minute > 59 || second > 59) return false;
    out = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    return true;
}

// An ISO 8601 date cell: a date ("1800-01-01", before 1900 too), a date and a time
// ("2024-05-06T10:30:00.5", a blank for the T) or a time alone ("10:30:00", "T10:30"), which
// reads as a time of day. False for a text that names no date or time.
bool readIsoDate(std::string_view text, double& out) {
    text = rtl::trimBlanks(text);
    double date = 0;
    const bool hasDate = !(text.size() > 2 && text[2] == ':') && !takeChar(text, 'T');
    if (hasDate) {
        int year = 0, month = 0, day = 0;
        if (!takeDigits(text, 4, year) || !takeChar(text, '-') || !takeDigits(text, 2, month) ||
            !takeChar(text, '-') || !takeDigits(text, 2, day) ||
            !rtl::tryEncodeDate(year, month, day, date))
            return false;
        if (text.empty()) {
            out = date;
            return true;
        }
        if (!takeChar(text, 'T') && !takeChar(text, ' ')) return false;
    }
    double time = 0;
    if (!readIsoTime(text, time)) return false;
    if (time == 1) {
        // 24:00:00 ends a day: the next one begins; a time alone has no day to end.
        if (!hasDate) return false;
        date += 1;
        time = 0;
    }
    out = rtl::combineDateTime(date, time);
    return true;
}

// The digits of a number cell's text that is a whole number past 2^53 other than its double;
// "" for any other number.
std::string wholeDigitsPastDouble(std::string_view text, double number) {
    if (std::fabs(number) < 0x1p53) return {};
    text = rtl::trimBlanks(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
    text.remove_prefix(text.find_first_not_of('0'));  // not all zeros: the number is not 0
    std::string digits = (negative ? "-" : "") + std::string(text);
    // Past 2^53 a double is whole: digits that are exactly it say nothing more.
    const rtl::WholeNumber whole = rtl::ReadWholeNumber(digits);
    if (whole.kind == rtl::WholeNumber::Kind::Whole && std::fabs(number) < 0x1p63 &&
        static_cast<std::int64_t>(number) == whole.value)
        return {};
    return digits;
}

struct SheetContext {
    const std::vector<CellText>& strings;
    const Styles& styles;
    bool date1904 = false;
    const Package& package;
    KeptBudget& budget;
};

StoredCell numberCell(double number, std::uint32_t format, const SheetContext& ctx) {
    if (ctx.styles.formats->isDate(format)) return SheetDateCell(number, ctx.date1904, format);
    return StoredCell{{CellType::Number, number, {}}, format, SheetDay::Real};
}

// What one <c> held: its "t", its first <v>'s text and its first <is>, and whether it has a <v>
// and an <f>.
struct CellParts {
    std::string type;
    std::string v;
    bool hasValue = false;
    bool hasFormula = false;
    bool hasInline = false;
    RichText inlineText;
};

// Throws WorkbookError with BadCellText for a value the cell cannot hold: a shared string the
// workbook lacks, or a number past the double range.
StoredCell readCell(CellParts& c, std::uint32_t format, const SheetContext& ctx,
                    const std::string& sheet, const CellPlace& place) {
    const auto badCell = [&] {
        return WorkbookError(BadCellText(ctx.package.path(), sheet, place.row, place.column));
    };
    const std::string_view type = c.type;
    const std::string_view v = c.v;
    StoredCell cell{{}, format, SheetDay::Real};
    const bool blank = type != "str" && rtl::trimBlanks(v).empty();
    // A program that does not calculate writes a formula with no <v>, or an empty one; an
    // empty text result is a "str" with an empty <v>.
    if (c.hasFormula && type != "inlineStr" && (!c.hasValue || blank)) {
        cell.value = {CellType::NoResult, 0, {}};
        return cell;
    }
    // A cell with no value is blank, whatever its type says.
    if (type != "inlineStr" && blank) return cell;
    if (type == "inlineStr") {
        cell.value = {CellType::Text, 0,
                      c.hasInline ? keptText(c.inlineText.take(), ctx.budget) : CellText()};
    } else if (type == "s") {
        std::size_t index = 0;
        const auto digits = rtl::trimBlanks(v);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), index).ec !=
                std::errc() ||
            index >= ctx.strings.size())
            throw badCell();
        cell.value = {CellType::Text, 0, ctx.strings[index]};
    } else if (type == "str") {
        cell.value = {CellType::Text, 0,
                      keptText(unescapeText(std::exchange(c.v, {})), ctx.budget)};
    } else if (type == "b") {
        const std::string_view digit = rtl::trimBlanks(v);
        if (digit == "1" || digit == "0")
            cell.value = {CellType::Boolean, digit == "1" ? 1.0 : 0.0, {}};
        else
            cell.value = {CellType::InvalidBoolean, 0,
                          keptText(std::exchange(c.v, {}), ctx.budget)};
    } else if (type == "e") {
        cell.value = {CellType::Error, 0, keptText(std::exchange(c.v, {}), ctx.budget)};
    } else if (type == "d") {
        double serial = 0;
        if (readIsoDate(v, serial))
            cell.value = {CellType::DateTime, serial, {}};
        else
            cell.value = {CellType::Invalid, 0, keptText(std::exchange(c.v, {}), ctx.budget)};
    } else {
        double number = 0;
        if (!readNumber(v, number)) throw badCell();
        cell = numberCell(number, format, ctx);
        if (cell.value.type == CellType::Number) {
            // Digits made here, not read into a charged buffer: charged whole.
            cell.value.text = CellText(wholeDigitsPastDouble(v, number));
            ctx.budget.chargeText(cell.value.text);
        }
        return cell;
    }
    if (cell.value.type == CellType::Text && cell.value.text.empty()) cell.value = {};
    return cell;
}

// The cells of the first <sheetData>, stored as each <c> ends: <row>s at depth 3, their <c>s
// at depth 4, a cell's <v> and <is> at depth 5.
class SheetCellsReader {
public:
    SheetCellsReader(SheetData& data, const SheetContext& ctx) : m_data(data), m_ctx(ctx) {}

    void start(int depth, std::string_view name, const char** attributes) {
        // Any other part (the workbook's, its styles) holds no cells of a sheet.
        if (depth == 1 && name != "worksheet")
            throw WorkbookError(MissingSheetText(m_ctx.package.path(), m_data.name()));
        if (depth == 2) {
            m_inSheetData = !m_sheetDataSeen && name == "sheetData";
            m_sheetDataSeen = m_sheetDataSeen || m_inSheetData;
        } else if (depth == 3) {
            m_inRow = m_inSheetData && name == "row";
            if (m_inRow) startRow(attributes);
        } else if (depth == 4) {
            m_inCell = m_inRow && name == "c";
            if (m_inCell) startCell(attributes);
        } else if (depth == 5 && m_inCell) {
            if (name == "v" && !m_cell.hasValue) m_cell.hasValue = m_inValue = true;
            if (name == "f") m_cell.hasFormula = true;
            if (name == "is" && !m_cell.hasInline) {
                m_cell.hasInline = m_inInline = true;
                m_cell.inlineText.begin(depth, m_ctx.budget);
            }
        } else if (depth > 5 && m_inInline) {
            m_cell.inlineText.start(depth, name);
        }
    }

    void end(int depth, std::string_view) {
        if (depth == 2) {
            m_inSheetData = false;
        } else if (depth == 3) {
            m_inRow = false;
        } else if (depth == 4 && m_inCell) {
            m_inCell = false;
            StoredCell cell = readCell(m_cell, m_format, m_ctx, m_data.name(), m_place);
            if (cell.value.type != CellType::Empty)
                m_data.store(m_place.row, m_place.column, std::move(cell));
        } else if (depth == 5) {
            m_inValue = m_inInline = false;
        } else if (depth > 5 && m_inInline) {
            m_cell.inlineText.end(depth);
        }
    }

    void text(int depth, std::string_view characters) {
        if (m_inValue && depth == 5)
            m_ctx.budget.append(m_cell.v, characters);
        else if (m_inInline && depth > 5)
            m_cell.inlineText.text(depth, characters);
    }
    bool wantsText() const { return m_inValue || (m_inInline && m_cell.inlineText.wantsText()); }

private:
    void startRow(const char** attributes) {
        if (const char* r = findAttribute(attributes, "r")) {
            if (!parseRowNumber(r, m_row)) throw m_ctx.package.corrupt();
        } else if (++m_row > kMaxRows) {
            throw m_ctx.package.corrupt();
        }
        m_column = 0;
    }

    void startCell(const char** attributes) {
        m_place = {m_row, m_column + 1};
        const char* r = findAttribute(attributes, "r");
        if (r ? !parseReference(r, m_place) : m_place.column > kMaxColumns)
            throw m_ctx.package.corrupt();
        m_column = m_place.column;
        std::uint32_t style = 0;
        if (const char* s = findAttribute(attributes, "s"))
            std::from_chars(s, s + std::strlen(s), style);
        m_format = m_ctx.styles.formatOf(style);
        const char* t = findAttribute(attributes, "t");
        m_cell.type.assign(t ? t : "");
        m_cell.v.clear();
        m_cell.hasValue = m_cell.hasFormula = m_cell.hasInline = false;
    }

    SheetData& m_data;
    const SheetContext& m_ctx;
    bool m_sheetDataSeen = false;
    bool m_inSheetData = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    int m_row = 0;
    int m_column = 0;
    CellPlace m_place;
    std::uint32_t m_format = 0;
    CellParts m_cell;
};

void readSheetCells(const std::string& part, SheetData& data, const SheetContext& ctx) {
    SheetCellsReader reader(data, ctx);
    data.keepWithin(&ctx.budget);
    if (!StreamParser<SheetCellsReader>(ctx.package, reader).parse(part))
        throw WorkbookError(MissingPartText(ctx.package.path(), part));
    data.keepWithin(nullptr);
}

// Whether a <sheet>'s relationship names a sheet at all; one naming the styles or the shared
// strings leaves the sheet's cells nowhere.
bool isSheetRelationship(std::string_view type) {
    for (const std::string_view kind :
         {"/worksheet", "/chartsheet", "/dialogsheet", "/xlMacrosheet", "/xlIntlMacrosheet"})
        if (endsWith(type, kind)) return true;
    return false;
}

// A chart, dialog or macro sheet counts among the sheets but holds no cells read here.
SheetKind sheetKindOf(std::string_view type) {
    if (endsWith(type, "/chartsheet")) return SheetKind::Chart;
    if (endsWith(type, "/dialogsheet")) return SheetKind::Dialog;
    if (endsWith(type, "/xlMacrosheet") || endsWith(type, "/xlIntlMacrosheet"))
        return SheetKind::Macro;
    return SheetKind::Worksheet;
}

int activeTab(const pugi::xml_document& workbook) {
    return child(child(root(workbook), "bookViews"), "workbookView")
        .attribute("activeTab")
        .as_int();
}

bool usesDate1904(const pugi::xml_document& workbook) {
    const auto flag = child(root(workbook), "workbookPr").attribute("date1904");
    return flag.as_bool();
}

}  // namespace

Workbook ReadXlsxWorkbook(const std::string& path) {
    const Package package(path);
    const std::string bookPart = workbookPart(package);
    const auto book = package.xml(bookPart);
    if (!child(root(book), "sheets")) throw package.corrupt();
    // Without its relationships the workbook's sheets are nowhere.
    if (!package.has(relsPartOf(bookPart)))
        throw WorkbookError(MissingPartText(path, relsPartOf(bookPart)));
    const auto rels = relationships(package, bookPart);
    KeptBudget budget(path);
    const auto strings = sharedStrings(package, rels, budget);
    const bool date1904 = usesDate1904(book);
    const Styles styles = readStyles(package, rels, date1904, budget);
    const SheetContext ctx{strings, styles, date1904, package, budget};
    std::vector<Sheet> sheets;
    eachChild(child(root(book), "sheets"), "sheet", [&](pugi::xml_node s) {
        auto data = std::make_unique<SheetData>(s.attribute("name").value(), styles.formats);
        const auto rel = rels.find(attribute(s, "id").value());
        if (rel == rels.end() || !isSheetRelationship(rel->second.type))
            throw WorkbookError(MissingSheetText(path, data->name()));
        data->setKind(sheetKindOf(rel->second.type));
        if (data->kind() == SheetKind::Worksheet) readSheetCells(rel->second.target, *data, ctx);
        sheets.emplace_back(std::move(data));
    });
    if (sheets.empty()) throw package.corrupt();
    return Workbook(path, std::move(sheets), activeTab(book));
}

}  // namespace office
