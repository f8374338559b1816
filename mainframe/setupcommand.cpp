#include "mainframe/setupcommand.h"

#include "dialogs/dlgsetup.h"
#include "platform/pathname.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tailview/followerview.h"

#include <QMessageBox>
#include <QPointer>

void RunSetupCommand(QWidget *parent, CFollowerView &view, CSettings *settings)
{
    if (!view.HasDisplay())
        return;
    const CSetupSettings current = view.CurrentSettings();
    // The dialog shows the wrap mode the settings hold, not the view's.
    CDlgSetup dlg(parent, settings ? settings->Setup().nWrapMode : CSetupSettings().nWrapMode);
    dlg.m_fRefreshPeriod = view.ShownIntervalSeconds();
    dlg.m_nReadBufferSize = current.nBufferSize;
    dlg.SetFontFace(current.strFontName);
    dlg.m_nFontPoints = current.nFontSize;
    dlg.m_bMsgOnWrap = current.bMsgWhenFindEnd ? 1 : 0;
    dlg.m_nEncoding = int(current.encoding);
    dlg.m_nMaxLines = current.nMaxLines;
    dlg.m_bKeepRotated = current.bKeepRotated ? 1 : 0;
    dlg.m_bRestoreSession = current.bRestoreSession ? 1 : 0;
    dlg.m_bBlinkOnFilter = current.bBlinkOnFilter ? 1 : 0;
    // The window may close while the dialog is open.
    const QPointer<CFollowerView> alive(&view);
    if (dlg.DoModal() != CDlgSetup::IDOK || !alive)
        return;

    CSetupSettings chosen;
    chosen.nIntervalMs = CSetupSettings::IntervalMsFromSeconds(dlg.m_fRefreshPeriod);
    chosen.nBufferSize = dlg.m_nReadBufferSize;
    chosen.strFontName = dlg.GetFontFace();
    chosen.nFontSize = dlg.m_nFontPoints;
    chosen.bMsgWhenFindEnd = dlg.m_bMsgOnWrap != 0;
    chosen.nWrapMode = dlg.m_bWordWrap;
    chosen.encoding = CSetupSettings::Encoding(dlg.m_nEncoding);
    chosen.nMaxLines = dlg.m_nMaxLines;
    chosen.bKeepRotated = dlg.m_bKeepRotated != 0;
    chosen.bRestoreSession = dlg.m_bRestoreSession != 0;
    chosen.bBlinkOnFilter = dlg.m_bBlinkOnFilter != 0;
    // Not in the dialog: kept as they are.
    chosen.nEarlierChunkMb = current.nEarlierChunkMb;
    chosen.nEarlierBoundMb = current.nEarlierBoundMb;
    chosen.nSpoolMegabytes = current.nSpoolMegabytes; // not in the dialog
    if (settings) {
        // The user asked for these to be kept: a failure is theirs to know.
        settings->SetSetup(chosen);
        if (!settings->Save(CSettings::Report::ByCaller))
            QMessageBox::warning(parent, LoadResString(IDS_APP_NAME),
                                 SaveFailedText(PathForDisplay(settings->FileName()), settings->LastSaveNotWritable()));
    }
    if (!alive)
        return;
    view.ApplySettings(chosen);
    // Polls at the milliseconds stored (0.7 s: 699 ms, as a view opened later
    // will), but shows the period as typed when the dialog opens again.
    view.SetShownInterval(dlg.m_fRefreshPeriod);
}
