#pragma once
// The about box: the program's product name and file version, the maker, its web site and the
// version of the WYX ID definition file in use.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace wyx {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // The web site the link label names and opens (with "http://" in front).
    static constexpr const char* kWebSite = "www.zorva.example";

    explicit TAboutBox(QWidget* parent = nullptr);

    // Fills the labels from the program's version block and the ID definitions.
    void Refresh();
    // Opens the web site in the person's browser.
    void Label2Click();
    // Replaceable for tests: how a web address is opened. True when an opener started.
    std::function<bool(const std::string& address)> OpenAddress;

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* CompanyName;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* LabelWYXVersion;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace wyx
