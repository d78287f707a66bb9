// The program's entry.
#include <QApplication>
#include <clocale>

#include "designers/register_designers.h"
#include "transfer/open_transfer_wizard.h"
#include "workbench/f_main.h"
#include "workbench/main_program.h"
#include "workbench/object_tree.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication applies the user's locale to the C library; numbers that any library in the
    // process formats or reads must not depend on it.
    std::setlocale(LC_NUMERIC, "C");
    return MainProgram([](QMainWindow& window) {
        auto& main = static_cast<TF_main&>(window);
        RegisterDesigners(main);
        main.objectTree().setTransferWizard(&OpenTransferWizard);
    });
}
