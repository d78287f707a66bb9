// A spin edit over the whole 64-bit range, as generator values need (QSpinBox stops at int).
#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

class Int64SpinBox : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit Int64SpinBox(QWidget* parent = nullptr);

    std::int64_t value() const;
    void setValue(std::int64_t value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    StepEnabled stepEnabled() const override;
};
