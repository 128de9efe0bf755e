#pragma once
// Dialog implementation for tests: answers are queued in advance and everything shown is
// recorded (caption, text, kind, buttons), so core code that asks a person runs unattended.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Dialogs.h"

namespace wyx {

enum class TShownKind { MessageBox, InputQuery, CustomButtonDlg };

struct TShownDialog {
    TShownKind kind = TShownKind::MessageBox;
    std::string caption;
    std::string text;  // message text, or the prompt of an input query
    TMsgDlgType type = TMsgDlgType::mtInformation;  // message boxes only
    TMsgDlgButtons buttons = TMsgDlgButtons::mbOK;  // message boxes only
    std::string customCaption;                      // three-button dialog only
    std::string initialValue;                       // input query only
    bool answered = false;  // false when no queued answer was left and the default was used
};

// Thread-safe; installs itself for its lifetime (restoring the previous implementation after).
class TScriptedDialogs : public IUserDialogs {
public:
    TScriptedDialogs();
    ~TScriptedDialogs() override;
    TScriptedDialogs(const TScriptedDialogs&) = delete;
    TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

    // Answers used in order by the next boxes or three-button dialogs (a modal result).
    // Without a queued answer: mrOk for a box with only OK, else the declining answer (mrNo,
    // mrCancel, Cancel for the three-button dialog, false for an input).
    void QueueResult(int modalResult);
    // Answers used in order by the next input queries: OK with value, or Cancel.
    void QueueInput(std::string value);
    void QueueInputCancel();
    // Without a queued answer the person agrees instead of declining: Yes (or OK) for a box, OK
    // for the three-button dialog, OK with the value unchanged for an input.
    void SetAgreeing(bool agreeing);

    std::vector<TShownDialog> Shown() const;
    size_t Count() const;
    TShownDialog Last() const;  // a default record when nothing was shown
    void Clear();
    // Makes the next call throw std::runtime_error (to see how callers survive a failing box).
    void FailNext();

    int MessageDlg(const TMessageBox& box) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    int CustomButtonDlg(const std::string& caption, const std::string& text,
                        const std::string& customCaption) override;

private:
    struct TInputAnswer {
        bool ok;
        std::string value;
    };
    void ThrowIfFailing();

    mutable std::mutex lock_;  // guards everything below
    std::deque<int> results_;
    std::deque<TInputAnswer> inputs_;
    std::vector<TShownDialog> shown_;
    bool failNext_ = false;
    bool agreeing_ = false;
    TScopedUserDialogs install_;
};

}  // namespace wyx
