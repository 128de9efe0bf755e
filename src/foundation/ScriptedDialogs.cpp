// Queued answers and a record of every box for tests.

#include "foundation/ScriptedDialogs.h"

#include <stdexcept>

namespace wyx {

// Stands in for a person at the dialogs: each call takes the next queued answer, or a default that
// depends on agreeing_, and appends a record of what was asked. Message boxes and three-button
// dialogs draw on one shared queue, input queries on another, so answers must be queued in the
// order the calls will come. One mutex covers queues, records and flags. install_ is the last
// member, so the others exist before it is constructed and outlive it.
TScriptedDialogs::TScriptedDialogs() : install_(this) {}

TScriptedDialogs::~TScriptedDialogs() = default;

void TScriptedDialogs::QueueResult(int modalResult)
{
    std::lock_guard<std::mutex> g(lock_);
    results_.push_back(modalResult);
}

void TScriptedDialogs::QueueInput(std::string value)
{
    std::lock_guard<std::mutex> g(lock_);
    inputs_.push_back({true, std::move(value)});
}

void TScriptedDialogs::QueueInputCancel()
{
    std::lock_guard<std::mutex> g(lock_);
    inputs_.push_back({false, {}});
}

void TScriptedDialogs::SetAgreeing(bool agreeing)
{
    std::lock_guard<std::mutex> g(lock_);
    agreeing_ = agreeing;
}

std::vector<TShownDialog> TScriptedDialogs::Shown() const
{
    std::lock_guard<std::mutex> g(lock_);
    // Returns a copy taken under the lock, so later calls do not alter what the caller holds.
    return shown_;
}

size_t TScriptedDialogs::Count() const
{
    std::lock_guard<std::mutex> g(lock_);
    return shown_.size();
}

TShownDialog TScriptedDialogs::Last() const
{
    std::lock_guard<std::mutex> g(lock_);
    return shown_.empty() ? TShownDialog{} : shown_.back();
}

// Drops records, unused answers and a pending failure, but keeps the agreeing_ setting.
void TScriptedDialogs::Clear()
{
    std::lock_guard<std::mutex> g(lock_);
    shown_.clear();
    results_.clear();
    inputs_.clear();
    failNext_ = false;
}

void TScriptedDialogs::FailNext()
{
    std::lock_guard<std::mutex> g(lock_);
    failNext_ = true;
}

// Must be called with lock_ held. The flag is cleared before the throw, so just one call fails;
// that call records nothing and uses up no queued answer.
void TScriptedDialogs::ThrowIfFailing()
{
    if (!failNext_)
        return;
    failNext_ = false;
    throw std::runtime_error("dialog failed");
}

int TScriptedDialogs::MessageDlg(const TMessageBox& box)
{
    std::lock_guard<std::mutex> g(lock_);
    ThrowIfFailing();
    TShownDialog rec;
    rec.kind = TShownKind::MessageBox;
    rec.caption = box.caption;
    rec.text = box.text;
    rec.type = box.type;
    rec.buttons = box.buttons;
    int result = mrOk;
    if (!results_.empty()) {
        // A queued result is returned as it stands, without a check that the box has such a
        // button.
        result = results_.front();
        results_.pop_front();
        rec.answered = true;
    } else if (agreeing_) {
        const bool yesNo =
            box.buttons == TMsgDlgButtons::mbYesNo || box.buttons == TMsgDlgButtons::mbYesNoCancel;
        result = yesNo ? mrYes : mrOk;
    } else if (box.buttons == TMsgDlgButtons::mbYesNo) {
        result = mrNo;
    } else if (box.buttons == TMsgDlgButtons::mbOKCancel ||
               box.buttons == TMsgDlgButtons::mbYesNoCancel) {
        // Without agreement, a Yes/No/Cancel box yields mrCancel, while a plain Yes/No box yields
        // mrNo above.
        result = mrCancel;
    }
    shown_.push_back(std::move(rec));
    return result;
}

bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                  std::string& value)
{
    std::lock_guard<std::mutex> g(lock_);
    ThrowIfFailing();
    TShownDialog rec;
    rec.kind = TShownKind::InputQuery;
    rec.caption = caption;
    rec.text = prompt;
    // Must be recorded before a queued answer overwrites value.
    rec.initialValue = value;
    bool ok = false;
    if (!inputs_.empty()) {
        rec.answered = true;
        ok = inputs_.front().ok;
        // A queued Cancel leaves the caller's value untouched, and so does the default answer.
        if (ok)
            value = std::move(inputs_.front().value);
        inputs_.pop_front();
    } else {
        ok = agreeing_;
    }
    shown_.push_back(std::move(rec));
    return ok;
}

int TScriptedDialogs::CustomButtonDlg(const std::string& caption, const std::string& text,
                                      const std::string& customCaption)
{
    std::lock_guard<std::mutex> g(lock_);
    ThrowIfFailing();
    TShownDialog rec;
    rec.kind = TShownKind::CustomButtonDlg;
    rec.caption = caption;
    rec.text = text;
    rec.customCaption = customCaption;
    // The default is chosen first and replaced when a queued result exists; answered tells the two
    // apart in the record.
    int result = agreeing_ ? kCustomButtonOk : kCustomButtonCancel;
    if (!results_.empty()) {
        result = results_.front();
        results_.pop_front();
        rec.answered = true;
    }
    shown_.push_back(std::move(rec));
    return result;
}

}  // namespace wyx
