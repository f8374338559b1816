#pragma once

#include "tailview/highlightrules.h"

#include <QList>

class QWidget;

// Runs the highlight rules dialog over parent on a copy of rules; true, with
// rules replaced by the edited list, when the user confirms.
bool EditHighlightRules(QWidget *parent, QList<CHighlightRule> &rules);
