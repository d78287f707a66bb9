// The program's entry.
#include <QApplication>

#include "workbench/main_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return MainProgram();
}
