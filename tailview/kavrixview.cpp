#include "tailview/kavrixview.h"

CKavrixView::CKavrixView() = default;
CKavrixView::~CKavrixView() = default;
