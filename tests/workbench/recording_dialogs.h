// A dialog service for tests: records every request and answers from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "workbench/dialogs.h"

class RecordingDialogs final : public DialogService {
public:
    RecordingDialogs() { SetDialogService(this); }
    ~RecordingDialogs() override { SetDialogService(nullptr); }

    std::vector<DialogRequest> messages;
    std::deque<DialogButton> buttonAnswers;
    std::deque<std::optional<QString>> textAnswers;
    std::vector<QString> textDefaults;  // the text each question offered

    DialogButton showMessage(const DialogRequest& request) override {
        messages.push_back(request);
        if (buttonAnswers.empty()) return request.buttons.front();
        DialogButton answer = buttonAnswers.front();
        buttonAnswers.pop_front();
        return answer;
    }

    // A question the test did not expect fails it and is answered as cancelled.
    std::optional<QString> askText(const QString& caption, const QString& prompt,
                                   const QString& defaultText) override {
        textDefaults.push_back(defaultText);
        std::optional<QString> answer;
        if (textAnswers.empty()) {
            ADD_FAILURE() << "no scripted answer for the question \"" << caption.toStdString()
                          << "\": \"" << prompt.toStdString() << "\"";
        } else {
            answer.swap(textAnswers.front());
            textAnswers.pop_front();
        }
        return answer;
    }
};
