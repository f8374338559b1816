/*
 * Turns source texts into sources and keeps standard-input descriptors, keyed by a number, until a
 * window claims them. AddInput numbers each descriptor, starting at 1 and counting up without
 * reuse, and returns the text that names it. Make parses a text and claims that number's
 * descriptor once, so a second Make for the same number gets null. Commands and journals get a new
 * process source each time. All sources share the keep size and spool folder, and their state
 * words come from the resource strings.
 */
#include "app/sourcemaker.h"

#include "res/resource.h"
#include "res/strings.h"
#include "sources/processsource.h"
#include "sources/sourcetext.h"
#include "sources/spoolfile.h"
#include "sources/sshsource.h"

#include <unistd.h>

CSourceMaker::CSourceMaker() = default;

CSourceMaker::~CSourceMaker()
{
    // Only descriptors never claimed are still in the hash; the ones Make claimed were erased and
    // now belong to their source.
    for (int fd : std::as_const(m_inputs))
        ::close(fd);
}

QString CSourceMaker::AddInput(int fd)
{
    CSourceSpec what;
    what.kind = CSourceSpec::Kind::StandardInput;
    // This is a post-increment: the first input gets number 1 and the next gets 2.
    what.nInput = m_nNextInput++;
    m_inputs.insert(what.nInput, fd);
    return SourceText(what);
}

std::unique_ptr<CProcessSource> CSourceMaker::Make(const QString &text)
{
    const CSourceSpec what = ParseSourceText(text);
    switch (what.kind) {
    case CSourceSpec::Kind::File:
        // A file's path has no source, so it falls through to return null.
        break;
    case CSourceSpec::Kind::StandardInput: {
        const auto waiting = m_inputs.constFind(what.nInput);
        if (waiting == m_inputs.cend())
            return nullptr; // never restored: its descriptor is gone with the run that had it
        const int fd = *waiting;
        // Erasing the entry hands the descriptor over exactly once and keeps the destructor from
        // closing it.
        m_inputs.erase(waiting);
        return std::make_unique<CProcessSource>(fd, m_nKeepBytes, DefaultSpoolFolder(), Words());
    }
    case CSourceSpec::Kind::Command:
    case CSourceSpec::Kind::Journal:
        return std::make_unique<CProcessSource>(SourceArgv(what), what.bMergeErrors, what.bRestart, m_nKeepBytes,
                                                DefaultSpoolFolder(), Words());
    }
    return nullptr;
}

CSourceWords CSourceMaker::Words()
{
    CSourceWords words;
    words.strEnded = LoadResString(IDS_SOURCE_ENDED);
    words.strSignalled = LoadResString(IDS_SOURCE_SIGNALLED);
    words.strFailed = LoadResString(IDS_SOURCE_FAILED);
    words.strInputEnded = LoadResString(IDS_SOURCE_INPUT_ENDED);
    words.strRestarting = LoadResString(IDS_SOURCE_RESTARTING);
    return words;
}

QString CSourceMaker::Title(const QString &text)
{
    const CSourceSpec what = ParseSourceText(text);
    if (what.kind != CSourceSpec::Kind::StandardInput)
        return text;
    // Number 1 gets the plain standard-input title; any other number, such as 2, gets the numbered
    // title with that number filled in.
    return what.nInput == 1 ? LoadResString(IDS_SOURCE_STDIN) : LoadResString(IDS_SOURCE_STDIN_N).arg(what.nInput);
}

std::unique_ptr<CSshSource> CSourceMaker::MakeRemote(const QString &text)
{
    // The text is not checked here, so this always returns a source; a text that names no location
    // is left for the remote source to report.
    return std::make_unique<CSshSource>(text, m_nRemoteTailBytes, m_nKeepBytes, DefaultSpoolFolder(), RemoteWords());
}

CSshWords CSourceMaker::RemoteWords()
{
    CSshWords words;
    words.strRetrying = LoadResString(IDS_SSH_RETRYING);
    words.strEnded = LoadResString(IDS_SOURCE_ENDED);
    words.strSignalled = LoadResString(IDS_SOURCE_SIGNALLED);
    words.strBadAddress = LoadResString(IDS_SSH_BAD_ADDRESS);
    words.strBadUser = LoadResString(IDS_SSH_BAD_USER);
    words.strBadHost = LoadResString(IDS_SSH_BAD_HOST);
    words.strBadPort = LoadResString(IDS_SSH_BAD_PORT);
    words.strNoPath = LoadResString(IDS_SSH_NO_PATH);
    words.strBadPath = LoadResString(IDS_SSH_BAD_PATH);
    return words;
}
