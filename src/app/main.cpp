// The program's entry.
#include <QApplication>
#include <clocale>

#include "workbench/main_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication applies the user's locale to the C library; numbers that any library in the
    // process formats or reads must not depend on it.
    std::setlocale(LC_NUMERIC, "C");
    return MainProgram();
}
