// A dialog service for tests: records every request and answers from a script.
#pragma once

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

    DialogButton showMessage(const DialogRequest& request) override {
        messages.push_back(request);
        if (buttonAnswers.empty()) return request.buttons.front();
        DialogButton answer = buttonAnswers.front();
        buttonAnswers.pop_front();
        return answer;
    }

    std::optional<QString> askText(const QString&, const QString&, const QString&) override {
        std::optional<QString> answer = textAnswers.front();
        textAnswers.pop_front();
        return answer;
    }
};
