// Message boxes and questions routed to the installed dialog implementation.

#include "foundation/Dialogs.h"

#include <atomic>
#include <cstdio>

#include "foundation/DebugLog.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

std::atomic<IUserDialogs*> g_dialogs{nullptr};

// Without an implementation (a program without windows) the text goes to standard error and
// every question is declined.
class TConsoleDialogs : public IUserDialogs {
public:
    // Each button set gets its declining answer, so mbYesNo yields mrNo and both sets with a
    // Cancel button yield mrCancel; only the plain OK box returns mrOk.
    int MessageDlg(const TMessageBox& box) override
    {
        std::fprintf(stderr, "%s: %.*s\n", box.caption.c_str(), static_cast<int>(box.text.size()),
                     box.text.data());
        switch (box.buttons) {
        case TMsgDlgButtons::mbOK:
            return mrOk;
        case TMsgDlgButtons::mbYesNo:
            return mrNo;
        case TMsgDlgButtons::mbOKCancel:
        case TMsgDlgButtons::mbYesNoCancel:
            return mrCancel;
        }
        return mrCancel;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    int CustomButtonDlg(const std::string& caption, const std::string& text,
                        const std::string&) override
    {
        // Called for its output alone: the text is printed and the returned mrCancel is dropped.
        MessageDlg({caption, text, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbOKCancel});
        return kCustomButtonCancel;
    }
};

// Loads the pointer once, so the one tested is the one returned even if another thread swaps it.
// The implementation must stay alive until the call made through the reference has returned.
IUserDialogs& Current()
{
    static TConsoleDialogs console;
    IUserDialogs* d = g_dialogs.load();
    return d ? *d : console;
}

int ShowBox(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    try {
        return Current().MessageDlg({MsgDlgCaption(type), text, type, buttons});
    } catch (...) {
        DebugLog("ShowBox: " + CurrentExceptionText());
        // mrNone equals neither mrYes nor mrOk, so a box that fails can never count as consent.
        return mrNone;
    }
}

TMsgDlgType QuestionType(uint8_t warning)
{
    return warning == 1 ? TMsgDlgType::mtWarning : TMsgDlgType::mtConfirmation;
}

}  // namespace

const char* MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return "Warning";
    case TMsgDlgType::mtError:
        return "Error";
    case TMsgDlgType::mtInformation:
        return "Information";
    case TMsgDlgType::mtConfirmation:
        return "Confirmation";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "";
}

const char* MsgDlgTypeName(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return "mtWarning";
    case TMsgDlgType::mtError:
        return "mtError";
    case TMsgDlgType::mtInformation:
        return "mtInformation";
    case TMsgDlgType::mtConfirmation:
        return "mtConfirmation";
    }
    return "";
}

const char* MsgDlgButtonsName(TMsgDlgButtons buttons)
{
    switch (buttons) {
    case TMsgDlgButtons::mbOK:
        return "OK";
    case TMsgDlgButtons::mbYesNo:
        return "Yes,No";
    case TMsgDlgButtons::mbOKCancel:
        return "OK,Cancel";
    case TMsgDlgButtons::mbYesNoCancel:
        return "Yes,No,Cancel";
    }
    return "";
}

void SetUserDialogs(IUserDialogs* dialogs)
{
    g_dialogs.store(dialogs);
}

IUserDialogs* GetUserDialogs()
{
    return g_dialogs.load();
}

// The exchange installs the new pointer and fetches the old one in one step, so no installation by
// another thread is lost between the two.
TScopedUserDialogs::TScopedUserDialogs(IUserDialogs* dialogs) : previous_(g_dialogs.exchange(dialogs))
{
}

TScopedUserDialogs::~TScopedUserDialogs()
{
    // Writes back the saved pointer whatever is installed by now, so scopes must end in reverse
    // order, and a SetUserDialogs made inside the scope is undone here.
    g_dialogs.store(previous_);
}

void ShowErrorBox(const std::string& text)
{
    ShowBox(text, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
}

void ShowInfoBox(const std::string& text)
{
    if (text.empty())
        return;
    ShowBox(text, TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
}

void ShowWarningBox(const std::string& text)
{
    ShowBox(text, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
}

bool ConfirmYesNo(const std::string& text, uint8_t warning)
{
    return ShowBox(text, QuestionType(warning), TMsgDlgButtons::mbYesNo) == mrYes;
}

bool ConfirmOkCancel(const std::string& text, uint8_t warning)
{
    return ShowBox(text, QuestionType(warning), TMsgDlgButtons::mbOKCancel) == mrOk;
}

int ConfirmYesNoCancel(const std::string& text)
{
    const int result = ShowBox(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNoCancel);
    // Folds every other result, including the mrNone of a failed box, into mrCancel, so callers
    // have three cases to handle.
    return result == mrYes || result == mrNo ? result : mrCancel;
}

bool InputText(const std::string& caption, std::string& text)
{
    try {
        // The dialog edits a copy, so text keeps its old content even if the implementation
        // changes the value and then reports a cancel or throws.
        std::string value = text;
        if (!Current().InputQuery(caption, "Input", value))
            return false;
        text = std::move(value);
        return true;
    } catch (...) {
        DebugLog("InputText: " + CurrentExceptionText());
        return false;
    }
}

bool InputPassword(const std::string& caption, const std::string& prompt, std::string& text)
{
    try {
        // Starts empty instead of copying text, so an existing password is never handed to the
        // dialog.
        std::string value;
        if (!Current().PasswordQuery(caption, prompt, value))
            return false;
        text = std::move(value);
        return true;
    } catch (...) {
        DebugLog("InputPassword: " + CurrentExceptionText());
        return false;
    }
}

int TCustomButtonDlg::Execute(const std::string& caption, const std::string& text,
                              const std::string& customCaption)
{
    return Current().CustomButtonDlg(caption, text, customCaption);
}

}  // namespace wyx
