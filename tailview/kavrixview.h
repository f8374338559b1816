#pragma once

#include "platform/docview.h"

// The view of one document window: follows its file and shows it.
class CKavrixView : public CView
{
    Q_OBJECT
public:
    CKavrixView();
    ~CKavrixView() override;
};
