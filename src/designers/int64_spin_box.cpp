// The 64-bit spin edit: decimal text in the C locale, steps that stop at the range's ends.
#include "designers/int64_spin_box.h"

#include <QLineEdit>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

namespace {

// These bounds are where stepBy saturates and where stepEnabled turns off the arrow on that side.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The whole trimmed text must be one decimal integer: "12a" stops from_chars early and an
// over-long digit string gives an out-of-range error, so both yield nullopt, as does a leading
// '+', which from_chars does not take.
std::optional<std::int64_t> parse(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

}  // namespace

Int64SpinBox::Int64SpinBox(QWidget* parent) : QAbstractSpinBox(parent) { setValue(0); }

// Text that does not parse, such as a lone "-" mid-typing, reads as 0.
std::int64_t Int64SpinBox::value() const { return parse(text()).value_or(0); }

void Int64SpinBox::setValue(std::int64_t value) { lineEdit()->setText(QString::number(value)); }

void Int64SpinBox::stepBy(int steps) {
    const std::int64_t current = value();
    std::int64_t next = 0;
    // On overflow the step saturates instead of wrapping: from kMax - 1, stepBy(5) gives kMax.
    if (__builtin_add_overflow(current, static_cast<std::int64_t>(steps), &next))
        next = steps > 0 ? kMax : kMin;
    setValue(next);
}

QAbstractSpinBox::StepEnabled Int64SpinBox::stepEnabled() const {
    const std::int64_t current = value();
    StepEnabled enabled = StepNone;
    if (current < kMax) enabled |= StepUpEnabled;
    if (current > kMin) enabled |= StepDownEnabled;
    return enabled;
}

// A lone "-" or an empty field may still become a number; digits that overflow may not.
QValidator::State Int64SpinBox::validate(QString& input, int&) const {
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("-")) return QValidator::Intermediate;
    return parse(text) ? QValidator::Acceptable : QValidator::Invalid;
}

void Int64SpinBox::fixup(QString& input) const {
    // Only unparsable text is replaced, so an Intermediate "-" or empty field left when editing
    // ends becomes "0".
    if (!parse(input)) input = QStringLiteral("0");
}
