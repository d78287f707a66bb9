// Opening the data-transfer wizard.
#include "transfer/open_transfer_wizard.h"

#include "transfer/f_data_tran.h"

void OpenTransferWizard(QWidget* owner, Tdatabase_rec& target) {
    TF_data_tran wizard(owner, target);
    wizard.exec();
}
