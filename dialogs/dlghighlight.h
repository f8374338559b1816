#pragma once

#include "dialogs/modaldialog.h"
#include "tailview/highlightrules.h"

#include <QList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Edits the highlight rules. A value holder: the caller sets m_rules, runs
// DoModal and reads them back after IDOK. A rule whose expression does not
// compile stays in the list, marked, with the reason under it.
class CDlgHighlight : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_RULE_LIST = 1100;
    static constexpr int IDC_ADD = 1101;
    static constexpr int IDC_REMOVE = 1102;
    static constexpr int IDC_UP = 1103;
    static constexpr int IDC_DOWN = 1104;
    static constexpr int IDC_STARTING = 1105;
    static constexpr int IDC_PATTERN = 1106;
    static constexpr int IDC_KIND = 1107;
    static constexpr int IDC_CASE = 1108;
    static constexpr int IDC_TARGET = 1109;
    static constexpr int IDC_COLOUR = 1110;
    static constexpr int IDC_ERROR = 1111;
    static constexpr int IDC_PREVIEW = 1112;

    explicit CDlgHighlight(QWidget *parent = nullptr);

    QList<CHighlightRule> m_rules;

    // The colour picker; tests replace it (the standard colour dialog by default).
    std::function<std::optional<unsigned>(unsigned current)> m_pickColour;
    // Lines the preview shows.
    static QStringList SampleLines();

protected:
    void OnInitDialog() override;

private:
    int Current() const;
    void FillList(int select);
    void ShowRule();
    void TakeFields();
    void UpdatePreview();
    void Move(int delta);

    QListWidget *m_pList;
    QLineEdit *m_pPattern;
    QComboBox *m_pKind;
    QCheckBox *m_pCase;
    QComboBox *m_pTarget;
    QPushButton *m_pColour;
    QLabel *m_pError;
    QPlainTextEdit *m_pPreview;
    bool m_bFilling = false;
};
