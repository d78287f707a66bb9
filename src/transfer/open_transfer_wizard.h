// The object tree's "转移": a new wizard for the target database, shown modally.
#pragma once

class QWidget;
class Tdatabase_rec;

void OpenTransferWizard(QWidget* owner, Tdatabase_rec& target);
