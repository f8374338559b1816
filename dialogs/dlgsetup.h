#pragma once

#include "dialogs/modaldialog.h"
#include "dialogs/setupexchange.h"
#include "platform/setupsettings.h"

#include <QString>

class CFontPickerCombo;

class QCheckBox;
class QComboBox;
class QLineEdit;

// Edits the display and follow settings of a view. A value holder: the caller
// sets the fields, runs DoModal and reads them back after IDOK. The dialog
// reads the stored wrap mode itself when it opens and writes nothing.
class CDlgSetup : public CModalDialog
{
    Q_OBJECT
public:
    enum { IDD = 130 };
    static constexpr int IDC_REFRESH_PERIOD = 1000;
    static constexpr int IDC_READ_BUFFER_SIZE = 1001;
    static constexpr int IDC_FONT = 1002;
    static constexpr int IDC_FONT_POINTS = 1003;
    static constexpr int IDC_MSG_ON_WRAP = 1008;
    static constexpr int IDC_WORD_WRAP = 1009;
    static constexpr int IDC_ENCODING = 1010;
    static constexpr int IDC_MAX_LINES = 1011;
    static constexpr int IDC_KEEP_ROTATED = 1012;
    static constexpr int IDC_RESTORE_SESSION = 1013;
    static constexpr int IDC_BLINK_ON_FILTER = 1014;

    // storedWrapMode: the wrap mode the settings hold, which the dialog shows
    // (rather than the view's m_bWordWrap).
    explicit CDlgSetup(QWidget *parent = nullptr, int storedWrapMode = CSetupSettings().nWrapMode);

    void SetFontFace(const QString &name) { m_strFontFace = name; }
    QString GetFontFace() const { return m_strFontFace; }

    // Moves the fields into the controls, or (saveAndValidate) reads and checks
    // the controls in order; a failing field is reported to the user, gets the
    // focus with its text selected, and ends the read (false).
    bool UpdateData(bool saveAndValidate);

    void accept() override;

    float m_fRefreshPeriod = 0.0f; // seconds
    int m_nReadBufferSize = 0;
    int m_nFontPoints = 9;
    int m_bMsgOnWrap = 0;       // changed only by a click on the check box
    int m_nMsgOnWrapCheck = 0;  // the check box as last exchanged
    int m_bWordWrap = 0;        // loaded when the dialog opens
    int m_nEncoding = 0;        // 0 CP949, 1 UTF-8, 2 auto (CSetupSettings::Encoding)
    int m_nMaxLines = 0;        // 0: no cap; larger numbers are brought to the largest cap
    int m_bKeepRotated = 0;
    int m_bRestoreSession = 0;  // the program's, not the view's
    int m_bBlinkOnFilter = 0;   // the program's, not the view's

protected:
    void OnInitDialog() override;

private:
    void OnMsgOnWrapClicked();
    QLineEdit *FieldEdit(SetupField field) const;

    int m_nStoredWrapMode;
    QString m_strFontFace;
    QLineEdit *m_pPeriodEdit;
    QLineEdit *m_pBufferEdit;
    QLineEdit *m_pPointsEdit;
    CFontPickerCombo *m_pFontCombo;
    QCheckBox *m_pMsgOnWrapCheck;
    QCheckBox *m_pWordWrapCheck;
    QComboBox *m_pEncodingCombo;
    QLineEdit *m_pMaxLinesEdit;
    QCheckBox *m_pKeepRotatedCheck;
    QCheckBox *m_pRestoreSessionCheck;
    QCheckBox *m_pBlinkOnFilterCheck;
};
