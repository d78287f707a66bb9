// The completion popup's options, kept as a 16-bit mask of their positions.
#pragma once

#include <cstdint>
#include <initializer_list>

enum TSynCompletionOption : std::uint8_t {
    scoCaseSensitive,
    scoLimitToMatchedText,
    scoTitleIsCentered,
    scoUsekeyList,  // keyword mode
    scoUsePrettyText,
    scoUseBuiltInTimer,
    scoEndCharCompletion,
    scoConsiderWordBreakChars,
    scoCompleteWithTab,
    scoCompleteWithEnter,
    scoUseparamList,  // variables mode (with scoUsekeyList)
};

class TSynCompletionOptions {
public:
    constexpr TSynCompletionOptions() = default;
    constexpr explicit TSynCompletionOptions(std::uint16_t mask) : m_mask(mask) {}
    constexpr TSynCompletionOptions(std::initializer_list<TSynCompletionOption> options) {
        for (TSynCompletionOption o : options) include(o);
    }

    constexpr std::uint16_t mask() const { return m_mask; }
    constexpr bool contains(TSynCompletionOption o) const { return m_mask & bit(o); }
    constexpr void include(TSynCompletionOption o) { m_mask |= bit(o); }
    constexpr void exclude(TSynCompletionOption o) {
        m_mask &= static_cast<std::uint16_t>(~bit(o));
    }

    constexpr bool operator==(const TSynCompletionOptions&) const = default;

private:
    static constexpr std::uint16_t bit(TSynCompletionOption o) {
        return static_cast<std::uint16_t>(1u << o);
    }
    std::uint16_t m_mask = 0;
};

// A new popup's options (mask 834).
inline constexpr TSynCompletionOptions kDefaultCompletionOptions{
    scoLimitToMatchedText, scoEndCharCompletion, scoCompleteWithTab, scoCompleteWithEnter};

// What the editor tab and the table designer set: typing a word-break character in the window
// closes it without completing, and entries are pretty text.
inline constexpr TSynCompletionOptions kEditorCompletionOptions{
    scoLimitToMatchedText, scoUsePrettyText, scoConsiderWordBreakChars, scoCompleteWithTab,
    scoCompleteWithEnter};
