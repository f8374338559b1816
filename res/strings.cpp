#include "res/strings.h"

#include "res/resource.h"
#include "res/version.h"

#include <unordered_map>

namespace {

const std::unordered_map<unsigned, QString> &table()
{
    static const std::unordered_map<unsigned, QString> strings = {
        {IDR_MAINFRAME, QStringLiteral(LUMVUE_APP_NAME " v" LUMVUE_VERSION)},
        {IDR_KAVRIXTYPE, QStringLiteral("\nKavrix\nKavrix\n\n\nKavrix.Document\nKavrix.Document")},
        {IDS_APP_NAME, QStringLiteral(LUMVUE_APP_NAME)},
        {IDS_IDLE_MESSAGE, QStringLiteral(" ")},
        {IDS_OPEN_TITLE, QStringLiteral("Open")},
        {IDS_ALL_FILES_FILTER, QStringLiteral("All Files (*)")}, // every file: Linux names need no dot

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
        {ID_PANE_FILTER_MODE, QStringLiteral("COMBOBOX")},
        {ID_PANE_FRESHNESS, QStringLiteral("")}, // filled by the main window
        {ID_INDICATOR_CAPS, QStringLiteral("CAP")},
        {ID_INDICATOR_NUM, QStringLiteral("NUM")},
        {ID_INDICATOR_SCRL, QStringLiteral("SCRL")},

        // app/
        {IDS_ABOUT_TITLE, QStringLiteral(LUMVUE_APP_NAME " 정보")},
        {IDS_ABOUT_VERSION, QStringLiteral(LUMVUE_APP_NAME " Version " LUMVUE_VERSION)},
        {IDS_ABOUT_COPYRIGHT, QStringLiteral("Copyright (C) " LUMVUE_ORGANIZATION)},
        {IDS_ABOUT_OK, QStringLiteral("확인")},
        {IDS_OPEN_AMBIGUOUS,
         QStringLiteral("같은 이름으로 보이는 파일이 여러 개 있어 어느 파일인지 알 수 없습니다.\n%1")},

        // mainframe/
        {IDS_MENU_FILE, QStringLiteral("파일(&F)")},
        {IDS_MENU_BOOKMARK, QStringLiteral("북마크")},
        {IDS_MENU_WINDOW, QStringLiteral("창(&W)")},
        {IDS_MENU_HELP, QStringLiteral("도움말(&H)")},
        {IDS_MENU_RECENT_FILES, QStringLiteral("최근에 사용한 파일")},
        {IDS_FILTER_MODE, QStringLiteral("필터 방식")},
        {IDS_FILTER_MODE_CONTAINS, QStringLiteral("포함")},
        {IDS_FILTER_MODE_REGEX, QStringLiteral("정규식")},
        {IDS_FILTER_MODE_NOT_CONTAINS, QStringLiteral("포함하지 않음")},
        {IDS_FILTER_TIP, QStringLiteral("필터: %1")},
        {IDS_FILTER_BAD_EXPRESSION, QStringLiteral("잘못된 정규식: %1")},
        {IDS_FILTER_CHECK, QStringLiteral("Filter :")},
        {IDS_FILTER_TEXT_NAME, QStringLiteral("Filter")},
        {IDS_FILTER_COUNT_NAME, QStringLiteral("Filter count")},
        {IDS_FILTER_PANE_FAILED,
         QStringLiteral("Pane index out of range\nor pane with same ID already exists in the status bar")},

        // favorites/
        {IDS_FAVORITE_ADD_TITLE, QStringLiteral("즐겨찾기 추가")},
        {IDS_FAVORITE_ADD_INTRO, QStringLiteral("자주 사용하는 파일을 즐겨찾기에 추가합니다.")},
        {IDS_FAVORITE_NAME, QStringLiteral("이름 :")},
        {IDS_FAVORITE_PATH, QStringLiteral("경로 :")},
        {IDS_FAVORITE_ADD, QStringLiteral("추가")},
        {IDS_FAVORITE_CANCEL, QStringLiteral("취소")},
        {IDS_FAVORITE_NO_FILE, QStringLiteral("열려있는 파일이 없습니다.")},
        {IDS_FAVORITE_EMPTY_NAME, QStringLiteral("이름이 비어 있습니다.")},
        {IDS_FAVORITE_OPEN, QStringLiteral("열기")},
        {IDS_FAVORITE_DELETE, QStringLiteral("삭제")},

        // dialogs/
        {IDS_FIND_TITLE, QStringLiteral("Find")},
        {IDS_FIND_BUTTON, QStringLiteral("찾기")},
        {IDS_SETUP_TITLE, QStringLiteral("환경 설정")},
        {IDS_SETUP_OK, QStringLiteral("확인")},
        {IDS_SETUP_CANCEL, QStringLiteral("취소")},
        {IDS_SETUP_PERIOD, QStringLiteral("갱신 주기 :")},
        {IDS_SETUP_SECONDS, QStringLiteral("초")},
        {IDS_SETUP_BUFFER, QStringLiteral("Read Buffer Size :")},
        {IDS_SETUP_BYTES, QStringLiteral("Bytes")},
        {IDS_SETUP_FONT, QStringLiteral("폰트 :")},
        {IDS_SETUP_FONT_GROUP, QStringLiteral("폰트정보")},
        {IDS_SETUP_FONT_POINTS, QStringLiteral("폰트크기 :")},
        {IDS_SETUP_POINTS_UNIT, QStringLiteral("pt")},
        {IDS_SETUP_MSG_ON_WRAP, QStringLiteral("검색을 처음부터 다시 시작하면\n메세지창 띄우기")},
        {IDS_SETUP_WORD_WRAP, QStringLiteral("Word Wrap")},
        {IDS_SETUP_ENCODING, QStringLiteral("인코딩 :")},
        {IDS_SETUP_ENCODING_CP949, QStringLiteral("CP949")},
        {IDS_SETUP_ENCODING_UTF8, QStringLiteral("UTF-8")},
        {IDS_SETUP_ENCODING_AUTO, QStringLiteral("자동")},
        {IDS_SETUP_MAX_LINES, QStringLiteral("최대 줄 수 :")},
        {IDS_SETUP_LINES_UNIT, QStringLiteral("줄 (0: 무제한)")},
        {IDS_SETUP_KEEP_ROTATED, QStringLiteral("교체된 로그의 남은 줄 읽기")},
        {IDS_SETUP_RESTORE_SESSION, QStringLiteral("시작할 때 지난번 창 다시 열기")},
        {IDS_SETUP_BLINK_ON_FILTER, QStringLiteral("필터를 통과한 줄에만 트레이 깜빡이기")},
        {IDS_FONT_SAMPLE, QStringLiteral("abAB가나12")},
        {IDS_HIGHLIGHT_TITLE, QStringLiteral("강조 규칙")},
        {IDS_HIGHLIGHT_PICK_COLOUR, QStringLiteral("색 선택")},
        {IDS_HIGHLIGHT_RULES, QStringLiteral("규칙")},
        {IDS_HIGHLIGHT_ADD, QStringLiteral("추가")},
        {IDS_HIGHLIGHT_REMOVE, QStringLiteral("삭제")},
        {IDS_HIGHLIGHT_UP, QStringLiteral("위로")},
        {IDS_HIGHLIGHT_DOWN, QStringLiteral("아래로")},
        {IDS_HIGHLIGHT_STARTING, QStringLiteral("기본 규칙 추가")},
        {IDS_HIGHLIGHT_PATTERN, QStringLiteral("패턴")},
        {IDS_HIGHLIGHT_KIND, QStringLiteral("종류")},
        {IDS_HIGHLIGHT_KIND_TEXT, QStringLiteral("텍스트")},
        {IDS_HIGHLIGHT_KIND_REGEX, QStringLiteral("정규식")},
        {IDS_HIGHLIGHT_CASE, QStringLiteral("대/소문자 구분")},
        {IDS_HIGHLIGHT_TARGET, QStringLiteral("대상")},
        {IDS_HIGHLIGHT_TARGET_LINE, QStringLiteral("줄 배경")},
        {IDS_HIGHLIGHT_TARGET_MATCH, QStringLiteral("일치 글자색")},
        {IDS_HIGHLIGHT_COLOUR, QStringLiteral("색")},
        {IDS_HIGHLIGHT_PREVIEW, QStringLiteral("미리 보기")},
        {IDS_HIGHLIGHT_OK, QStringLiteral("확인")},
        {IDS_HIGHLIGHT_CANCEL, QStringLiteral("취소")},
        {IDS_HIGHLIGHT_NEW_RULE, QStringLiteral("새 규칙")},
        {IDS_HIGHLIGHT_DISABLED, QStringLiteral("⚠ %1 (사용 안 함)")},
        {IDS_HIGHLIGHT_BAD_PATTERN, QStringLiteral("잘못된 패턴: %1")},

        // tabbar/
        {IDS_DOC_TABS, QStringLiteral("문서 탭")},
        {IDS_MORE_WINDOWS, QStringLiteral("창 더 보기(&M)...")},
        {IDS_SELECT_WINDOW, QStringLiteral("창 선택")},
        {IDS_SELECT_WINDOW_LABEL, QStringLiteral("활성화할 창(&W):")},

        // tray/

        // tailview/
        {IDS_FILE_INFO, QStringLiteral("%1 bytes")},
        {IDS_FILE_MISSING, QStringLiteral("파일 없음")},
        {IDS_FILE_NO_PERMISSION, QStringLiteral("권한 없음")},
        {IDS_FILE_NOT_REGULAR, QStringLiteral("일반 파일이 아님")},
        {IDS_FILE_READ_ERROR, QStringLiteral("읽기 오류")},
        {IDS_FIND_WRAPPED, QStringLiteral("처음부터 다시 검색합니다.")},
        {IDS_FIND_NOT_FOUND, QStringLiteral("찾는 검색어가 없습니다.")},
    };
    return strings;
}

// Menu item texts of menus 128 and 129, by command.
const std::unordered_map<unsigned, QString> &menuTexts()
{
    static const std::unordered_map<unsigned, QString> texts = {
        {ID_FILE_OPEN, QStringLiteral("열기...\tCtrl+O(&O)")},
        {ID_FILE_CLOSE, QStringLiteral("닫기(&C)")},
        {ID_SETUP, QStringLiteral("환경설정")},
        {ID_HIGHLIGHT_RULES, QStringLiteral("강조 규칙...")},
        {ID_APP_EXIT, QStringLiteral("끝내기(&X)")},
        {ID_APP_ABOUT, QStringLiteral(LUMVUE_APP_NAME " 정보(&A)...")},
        {ID_BOOKMARK_SET, QStringLiteral("북마크 설정")},
        {ID_BOOKMARK_PREV, QStringLiteral("이전 북마크")},
        {ID_BOOKMARK_NEXT, QStringLiteral("다음 북마크")},
        {ID_BOOKMARK_DELETE, QStringLiteral("북마크 삭제")},
        {ID_BOOKMARK_DELETEALL, QStringLiteral("모든 북마크 삭제")},
        {ID_WINDOW_NEW, QStringLiteral("새 창(&N)")},
        {ID_WINDOW_CASCADE, QStringLiteral("계단식 배열(&C)")},
        {ID_WINDOW_TILE_HORZ, QStringLiteral("바둑판식 배열(&T)")},
        {ID_WINDOW_ARRANGE, QStringLiteral("아이콘 정렬(&A)")},
    };
    return texts;
}

} // namespace

QString LoadResString(unsigned id)
{
    auto it = table().find(id);
    return it == table().end() ? QString() : it->second;
}

QString LoadMenuText(unsigned commandId)
{
    auto it = menuTexts().find(commandId);
    return it == menuTexts().end() ? QString() : it->second;
}

QString CommandPrompt(unsigned id)
{
    return LoadResString(id).section(QLatin1Char('\n'), 0, 0);
}

QString CommandToolTip(unsigned id)
{
    return LoadResString(id).section(QLatin1Char('\n'), 1, 1);
}
