// A workbook being written with libxlsxwriter, the one place that owns it and its cell formats
// for the export and for the copy with written-back marks.
#pragma once

#include <xlsxwriter.h>

#include <map>
#include <string>

namespace office {

// The workbook until it is closed; one never closed is closed on the way out, so its temporary
// files go.
class XlsxFile {
public:
    // book() is null when the file cannot be made.
    XlsxFile(const std::string& path, lxw_workbook_options options);
    ~XlsxFile();
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    lxw_workbook* book() const { return m_book; }

    // One format per distinct number format code, made on first use; none for General, which
    // a cell shows without one.
    lxw_format* numberFormat(const std::string& code);

    // Writes the file out; false when that failed.
    bool close();

private:
    lxw_workbook* m_book = nullptr;
    std::map<std::string, lxw_format*> m_formats;
};

}  // namespace office
