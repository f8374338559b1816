/*
 * Gives the abstract view its constructor, which passes parent on to CView, and its defaulted
 * destructor.
 */
#include "tailview/followerview.h"

CFollowerView::CFollowerView(QWidget *parent) : CView(parent) {}

CFollowerView::~CFollowerView() = default;
