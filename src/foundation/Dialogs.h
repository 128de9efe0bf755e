#pragma once
// Telling and asking the person at the screen: message boxes, the text input and the
// three-button dialog, shown through whatever implementation the program installed.

#include <cstdint>
#include <string>

namespace wyx {

// The kinds of message box; each has its icon and its standard caption.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Button sets of the message boxes.
enum class TMsgDlgButtons { mbOK, mbYesNo, mbOKCancel, mbYesNoCancel };

// Modal results, numbered as the platform numbers them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Results of the three-button dialog: the custom button answers 6.
constexpr int kCustomButtonOk = mrOk;
constexpr int kCustomButtonCustom = 6;
constexpr int kCustomButtonCancel = mrCancel;

// "Warning", "Error", "Information", "Confirmation".
const char* MsgDlgCaption(TMsgDlgType type);
const char* MsgDlgTypeName(TMsgDlgType type);
const char* MsgDlgButtonsName(TMsgDlgButtons buttons);

struct TMessageBox {
    std::string caption;
    std::string text;
    TMsgDlgType type = TMsgDlgType::mtInformation;
    TMsgDlgButtons buttons = TMsgDlgButtons::mbOK;
};

// What a program implements to reach its user (Qt boxes in the programs, scripted answers in
// tests). Every call is modal: it returns when the person has answered.
class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;
    // Returns the modal result of the chosen button (mrOk, mrCancel, mrYes, mrNo); closing the
    // box counts as its cancelling answer (mrCancel, or mrNo for Yes/No).
    virtual int MessageDlg(const TMessageBox& box) = 0;
    // One-line text input: true on OK, with value holding the entry; value unchanged otherwise.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
    // InputQuery for a secret: the entry shows "*" for each character.
    virtual bool PasswordQuery(const std::string& caption, const std::string& prompt, std::string& value)
    {
        return InputQuery(caption, prompt, value);
    }
    // The three-button dialog: kCustomButtonOk, kCustomButtonCustom or kCustomButtonCancel
    // (also when the window is closed).
    virtual int CustomButtonDlg(const std::string& caption, const std::string& text,
                                const std::string& customCaption) = 0;
};

// The process-wide implementation. Without one, boxes go to standard error and every question
// answers as though the person declined. The caller keeps ownership; pass nullptr to remove.
void SetUserDialogs(IUserDialogs* dialogs);
IUserDialogs* GetUserDialogs();

// Installs an implementation for one scope and restores the previous one afterwards.
class TScopedUserDialogs {
public:
    explicit TScopedUserDialogs(IUserDialogs* dialogs);
    ~TScopedUserDialogs();
    TScopedUserDialogs(const TScopedUserDialogs&) = delete;
    TScopedUserDialogs& operator=(const TScopedUserDialogs&) = delete;

private:
    IUserDialogs* previous_;
};

// The message boxes. Errors raised while a box is shown are dropped; a question then answers
// false.
void ShowErrorBox(const std::string& text);
void ShowInfoBox(const std::string& text);  // an empty text shows nothing
void ShowWarningBox(const std::string& text);
// The warning icon only when warning is exactly 1, else the confirmation icon.
bool ConfirmYesNo(const std::string& text, uint8_t warning = 0);
bool ConfirmOkCancel(const std::string& text, uint8_t warning = 0);
// Yes, No and Cancel with the confirmation icon: mrYes, mrNo or mrCancel (also for a closed box
// or a failing one).
int ConfirmYesNoCancel(const std::string& text);
// Input box with the caption and the prompt "Input"; text is changed only on OK.
bool InputText(const std::string& caption, std::string& text);
// Input box for a password, starting empty; text is set only on OK. Nothing of the entry is
// written to any log.
bool InputPassword(const std::string& caption, const std::string& prompt, std::string& text);

// The program's one three-button dialog: OK, a button whose caption the caller chooses, Cancel.
class TCustomButtonDlg {
public:
    // Returns 1 for OK, 6 for the custom button, 2 for Cancel or a closed window. Errors of the
    // implementation reach the caller.
    static int Execute(const std::string& caption, const std::string& text,
                       const std::string& customCaption);
};

}  // namespace wyx
