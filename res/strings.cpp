#include "res/strings.h"

#include "res/resource.h"

#include <unordered_map>

namespace {

const std::unordered_map<unsigned, QString> &table()
{
    static const std::unordered_map<unsigned, QString> strings = {
        {IDR_MAINFRAME, QStringLiteral("Lumvue v1.7")},
        {IDR_KAVRIXTYPE, QStringLiteral("\nKavrix\nKavrix\n\n\nKavrix.Document\nKavrix.Document")},
        {IDS_APP_NAME, QStringLiteral("Lumvue")},
        {IDS_IDLE_MESSAGE, QStringLiteral(" ")},
        {IDS_OPEN_TITLE, QStringLiteral("Open")},
        {IDS_ALL_FILES_FILTER, QStringLiteral("All Files (*.*)")},

        {ID_FILE_OPEN, QStringLiteral("기존 문서를 엽니다.\n열기")},
        {ID_BOOKMARK_SET, QStringLiteral("\n북마크 설정")},
        {ID_BOOKMARK_PREV, QStringLiteral("\n이전 북마크로 이동")},
        {ID_BOOKMARK_NEXT, QStringLiteral("\n다음 북마크로 이동")},
        {ID_BOOKMARK_DELETE, QStringLiteral("\n북마크 삭제")},
        {ID_BOOKMARK_DELETEALL, QStringLiteral("\n모든 북마크를 지운다.")},
        {ID_START, QStringLiteral("\n시작")},
        {ID_STOP, QStringLiteral("\n중지")},
        {ID_CLEAR, QStringLiteral("\n화면을 지운다.(ESC)")},
        {ID_CLEAR_ALL, QStringLiteral("\n열린 모든 문서의 화면을 지운다.")},
        {ID_FAVORITE_LIST, QStringLiteral("\n즐겨찾기 목록을 엽니다.")},
        {ID_FAVORITE_ADD, QStringLiteral("\n즐겨찾기에 추가합니다.")},
        {ID_ALWAYS_ON_TOP, QStringLiteral("\n항상 위에 보이게 합니다.")},
        {ID_MOVE_TO_TRAY, QStringLiteral("\n트레이로 이동합니다.")},

        {ID_PANE_FILEINFO, QStringLiteral("파일정보")},
        {ID_PANE_FILTER_TEXT, QStringLiteral("EDIT")},
        {ID_PANE_FILTER_CHECK, QStringLiteral("BUTTON")},
        {ID_PANE_FILTER_SPIN, QStringLiteral("COMBOBOX")},
        {ID_PANE_FILTER_COUNT, QStringLiteral("SPIN EDIT")},
        {ID_INDICATOR_CAPS, QStringLiteral("CAP")},
        {ID_INDICATOR_NUM, QStringLiteral("NUM")},
        {ID_INDICATOR_SCRL, QStringLiteral("SCRL")},
    };
    return strings;
}

} // namespace

QString LoadResString(unsigned id)
{
    auto it = table().find(id);
    return it == table().end() ? QString() : it->second;
}

bool HasResString(unsigned id)
{
    return table().count(id) != 0;
}

QString CommandPrompt(unsigned id)
{
    return LoadResString(id).section(QLatin1Char('\n'), 0, 0);
}

QString CommandToolTip(unsigned id)
{
    return LoadResString(id).section(QLatin1Char('\n'), 1, 1);
}
