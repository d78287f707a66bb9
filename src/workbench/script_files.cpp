// Reading and writing script files.
#include "workbench/script_files.h"

#include <fstream>
#include <iterator>

#include "platform/rtl/text_codec.h"
#include "platform/user_error.h"

std::string ScriptSavePath(const std::string& chosen) {
    return chosen.find('.') == std::string::npos ? chosen + ".sql" : chosen;
}

std::string ReadScriptFile(const std::string& path) {
    return rtl::decodeTextFile(ReadScriptFileBytes(path));
}

std::string ReadScriptFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UserError("文件打开失败:" + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteScriptFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw UserError("文件保存失败:" + path);
}
