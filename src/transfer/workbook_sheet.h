// The active sheet of a workbook as the sheet mode's source.
#pragma once

#include "transfer/transfer_source.h"

namespace office {
class Workbook;
}

namespace transfer {

// Reads the workbook's active sheet; marks go into the workbook layer, which saves them only
// into a copy. The workbook must outlive the sheet source.
class WorkbookSheet : public SheetSource {
public:
    explicit WorkbookSheet(office::Workbook& workbook) : m_workbook(workbook) {}

    int rowCount() const override;
    SheetCell cell(int row, int column) const override;
    std::vector<std::string> headerNames(int row) const override;
    void markCell(int row, int column, const std::string& text) override;

private:
    office::Workbook& m_workbook;
};

}  // namespace transfer
