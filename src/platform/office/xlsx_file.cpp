// The libxlsxwriter workbook and its format cache.
#include "platform/office/xlsx_file.h"

#include <utility>

#include "platform/office/number_format.h"

namespace office {

XlsxFile::XlsxFile(const std::string& path, lxw_workbook_options options)
    : m_book(workbook_new_opt(path.c_str(), &options)) {}

XlsxFile::~XlsxFile() {
    if (m_book) workbook_close(m_book);
}

lxw_format* XlsxFile::numberFormat(const std::string& code) {
    if (code.empty() || code == kGeneralFormat) return nullptr;
    lxw_format*& made = m_formats[code];
    if (!made) {
        made = workbook_add_format(m_book);
        format_set_num_format(made, code.c_str());
    }
    return made;
}

bool XlsxFile::close() {
    // The formats belong to the workbook and go with it.
    m_formats.clear();
    return workbook_close(std::exchange(m_book, nullptr)) == LXW_NO_ERROR;
}

}  // namespace office
