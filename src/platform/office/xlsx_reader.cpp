// Office Open XML workbooks read with libzip and pugixml. Element names are matched without
// their namespace prefix, since producers differ in the prefixes they use.
#include "platform/office/xlsx_reader.h"

#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>

#include "platform/office/number_format.h"
#include "platform/office/sheet_data.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/text_codec.h"
#include "platform/rtl/text_trim.h"

namespace office {

namespace {

// ---- the package -------------------------------------------------------------------------

class Package {
public:
    explicit Package(const std::string& path) : m_path(path) {
        int error = 0;
        m_zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (!m_zip) throw WorkbookError(NotWorkbookText(path));
    }
    ~Package() { zip_discard(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // nullopt for a part the package lacks. The part is read as far as its compressed data
    // actually goes, never sized by the length the directory declares; past the budget of the
    // whole package reading stops with a message that names the limit.
    std::optional<std::string> read(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return std::nullopt;
        zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) throw corrupt();
        std::string data;
        char chunk[64 * 1024];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) {
            m_budget -= static_cast<std::size_t>(std::min<zip_int64_t>(
                got, static_cast<zip_int64_t>(m_budget)));
            if (m_budget == 0) {
                zip_fclose(file);
                throw WorkbookError(TooLargeText(m_path));
            }
            data.append(chunk, static_cast<std::size_t>(got));
        }
        zip_fclose(file);
        if (got < 0) throw corrupt();
        return data;
    }

    pugi::xml_document xml(const std::string& name) const {
        pugi::xml_document doc;
        const auto data = read(name);
        if (!data) return doc;
        // A cell's value lives in its <v> element rather than in a text node of its own: one
        // node fewer per value of a sheet held whole while it is read. A text of blanks only
        // (<t xml:space="preserve">   </t>) is a value too.
        if (!doc.load_buffer(
                data->data(), data->size(),
                pugi::parse_default | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single))
            throw corrupt();
        return doc;
    }

    WorkbookError corrupt() const { return WorkbookError(NotWorkbookText(m_path)); }

private:
    std::string m_path;
    zip_t* m_zip = nullptr;
    mutable std::size_t m_budget = kMaxPackageBytes + 1;  // bytes still to be read
};

std::string_view localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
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
// the package root, relative ones at the source part's folder, ".." steps up.
std::string resolvePart(const std::string& sourcePart, std::string target) {
    if (!target.empty() && target.front() == '/') return target.substr(1);
    std::string folder = sourcePart.substr(0, sourcePart.rfind('/') + 1);
    while (target.rfind("../", 0) == 0) {
        target.erase(0, 3);
        if (!folder.empty()) folder.pop_back();
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    return folder + target;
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

// Characters XML cannot carry are written as "_xHHHH_".
std::string unescapeText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned code = 0;
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr ==
                text.data() + i + 6) {
            out += rtl::u32ToUtf8(std::u32string(1, static_cast<char32_t>(code)));
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The text of an <si> or <is>: its <t>, or its runs' <t>s; phonetic runs are not shown.
std::string richText(pugi::xml_node node) {
    std::string text;
    for (auto c : node.children()) {
        const auto name = localName(c.name());
        if (name == "t") text += c.text().get();
        if (name == "r") text += child(c, "t").text().get();
    }
    return unescapeText(text);
}

std::vector<std::string> sharedStrings(const Package& package,
                                       const std::map<std::string, Relationship>& rels) {
    std::vector<std::string> strings;
    for (const auto& [id, rel] : rels) {
        if (!endsWith(rel.type, "/sharedStrings")) continue;
        const auto doc = package.xml(rel.target);
        eachChild(root(doc), "si", [&](pugi::xml_node si) { strings.push_back(richText(si)); });
    }
    return strings;
}

// ---- styles ------------------------------------------------------------------------------

struct Styles {
    std::shared_ptr<FormatTable> formats =
        std::make_shared<FormatTable>(FormatTable{std::string(kGeneralFormat)});
    std::vector<bool> isDate{false};      // per format index
    std::vector<std::uint32_t> xfFormat;  // per cell style (the "s" of a cell)
    std::unordered_map<std::string, std::uint32_t> indexOf{{std::string(kGeneralFormat), 0}};

    std::uint32_t formatOf(std::uint32_t style) const {
        return style < xfFormat.size() ? xfFormat[style] : 0;
    }
};

std::uint32_t internFormat(Styles& styles, const std::string& code) {
    const auto [at, added] = styles.indexOf.try_emplace(code, styles.formats->size());
    if (added) {
        styles.formats->push_back(code);
        styles.isDate.push_back(IsDateFormat(code));
    }
    return at->second;
}

Styles readStyles(const Package& package, const std::map<std::string, Relationship>& rels) {
    Styles styles;
    for (const auto& [id, rel] : rels) {
        if (!endsWith(rel.type, "/styles")) continue;
        const auto doc = package.xml(rel.target);
        std::unordered_map<int, std::string> custom;
        eachChild(child(root(doc), "numFmts"), "numFmt", [&](pugi::xml_node f) {
            custom[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
        });
        eachChild(child(root(doc), "cellXfs"), "xf", [&](pugi::xml_node xf) {
            const int id = xf.attribute("numFmtId").as_int();
            std::string code = custom.count(id) ? custom[id] : BuiltinNumberFormat(id);
            styles.xfFormat.push_back(
                internFormat(styles, code.empty() ? std::string(kGeneralFormat) : code));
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

// No spreadsheet stores an infinity or a NaN; from_chars would take "inf" and "nan".
bool readNumber(std::string_view text, double& out) {
    text = rtl::trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto end = std::from_chars(text.data(), text.data() + text.size(), out);
    return end.ec == std::errc() && end.ptr == text.data() + text.size() && std::isfinite(out);
}

// An ISO 8601 date cell ("1800-01-01", "2024-05-06T10:30:00.5"), which holds any date, before
// 1900 too.
bool readIsoDate(std::string_view text, double& out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    auto number = [&](std::size_t at, std::size_t length, int& value) {
        return at + length <= text.size() &&
               std::from_chars(text.data() + at, text.data() + at + length, value).ptr ==
                   text.data() + at + length;
    };
    if (!number(0, 4, year) || text.size() < 10 || text[4] != '-' || !number(5, 2, month) ||
        text[7] != '-' || !number(8, 2, day))
        return false;
    double date = 0;
    if (!rtl::tryEncodeDate(year, month, day, date)) return false;
    if (text.size() > 10 && (text[10] == 'T' || text[10] == ' ')) {
        if (!number(11, 2, hour) || !number(14, 2, minute)) return false;
        if (text.size() > 17 && text[16] == ':') {
            auto tail = text.substr(17);
            while (!tail.empty() && (tail.back() == 'Z' || tail.back() == 'z'))
                tail.remove_suffix(1);
            std::from_chars(tail.data(), tail.data() + tail.size(), second);
        }
    }
    // from_chars takes "inf" and "nan" for the seconds: no time of day has them.
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || !(second >= 0 && second < 61))
        return false;
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    out = rtl::combineDateTime(date, time);
    return true;
}

struct SheetContext {
    const std::vector<std::string>& strings;
    const Styles& styles;
    bool date1904 = false;
    const Package& package;
};

StoredCell numberCell(double number, std::uint32_t format, const SheetContext& ctx) {
    if (ctx.styles.isDate[format]) return SheetDateCell(number, ctx.date1904, format);
    return StoredCell{{CellType::Number, number, {}}, format, SheetDay::Real};
}

StoredCell readCell(pugi::xml_node c, const SheetContext& ctx) {
    const std::uint32_t format = ctx.styles.formatOf(c.attribute("s").as_uint());
    const std::string_view type = c.attribute("t").value();
    const std::string_view v = child(c, "v").text().get();
    StoredCell cell{{}, format, SheetDay::Real};
    if (type == "inlineStr") {
        cell.value = {CellType::Text, 0, richText(child(c, "is"))};
    } else if (type == "s") {
        std::size_t index = 0;
        if (std::from_chars(v.data(), v.data() + v.size(), index).ec != std::errc() ||
            index >= ctx.strings.size())
            throw ctx.package.corrupt();
        cell.value = {CellType::Text, 0, ctx.strings[index]};
    } else if (type == "str") {
        cell.value = {CellType::Text, 0, unescapeText(v)};
    } else if (type == "b") {
        cell.value = {CellType::Boolean, v == "1" || v == "true" ? 1.0 : 0.0, {}};
    } else if (type == "e") {
        cell.value = {CellType::Error, 0, std::string(v)};
    } else if (type == "d") {
        double serial = 0;
        if (readIsoDate(v, serial)) cell.value = {CellType::DateTime, serial, {}};
    } else if (!rtl::trimBlanks(v).empty()) {
        double number = 0;
        if (!readNumber(v, number)) throw ctx.package.corrupt();
        return numberCell(number, format, ctx);
    }
    if (cell.value.type == CellType::Text && cell.value.text.empty()) cell.value = {};
    return cell;
}

void readSheetCells(const pugi::xml_document& doc, SheetData& data, const SheetContext& ctx) {
    int rowNumber = 0;
    eachChild(child(root(doc), "sheetData"), "row", [&](pugi::xml_node row) {
        if (row.attribute("r")) {
            if (!parseRowNumber(row.attribute("r").value(), rowNumber)) throw ctx.package.corrupt();
        } else if (++rowNumber > kMaxRows) {
            throw ctx.package.corrupt();
        }
        int columnNumber = 0;
        eachChild(row, "c", [&](pugi::xml_node c) {
            CellPlace place{rowNumber, columnNumber + 1};
            if (c.attribute("r") ? !parseReference(c.attribute("r").value(), place)
                                 : place.column > kMaxColumns)
                throw ctx.package.corrupt();
            columnNumber = place.column;
            StoredCell cell = readCell(c, ctx);
            if (cell.value.type != CellType::Empty)
                data.store(place.row, place.column, std::move(cell));
        });
    });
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
    const auto rels = relationships(package, bookPart);
    const auto strings = sharedStrings(package, rels);
    const Styles styles = readStyles(package, rels);
    const SheetContext ctx{strings, styles, usesDate1904(book), package};
    std::vector<Sheet> sheets;
    eachChild(child(root(book), "sheets"), "sheet", [&](pugi::xml_node s) {
        auto data = std::make_unique<SheetData>(s.attribute("name").value(), styles.formats);
        const auto rel = rels.find(attribute(s, "id").value());
        // Chart sheets count among the sheets but hold no cells.
        if (rel != rels.end() && endsWith(rel->second.type, "/worksheet"))
            readSheetCells(package.xml(rel->second.target), *data, ctx);
        sheets.emplace_back(std::move(data));
    });
    if (sheets.empty()) throw package.corrupt();
    return Workbook(path, std::move(sheets), activeTab(book));
}

}  // namespace office
