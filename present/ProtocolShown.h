// What became of "Protokoll erzeugen": the window writes the protocol into a
// private temporary folder and shows it in a text editor (view primitive
// ShowProtocol); this names what went wrong, and the status-line text for it
// is written once here.
#pragma once

#include <string>

namespace qamo {

struct ProtocolShown {
    enum Kind {
        Shown,                 // the editor showed the file and ended
        NoTemporaryDirectory,  // the system names no folder for temporary files
        NoPrivateDirectory,    // no private folder could be made in it
        NotWritten,            // the file could not be written
        EditorNotStarted,      // the editor could not be started
        EditorFailed,          // the editor ended with a failure status
    };
    Kind kind = Shown;
    std::string detail;  // the system's reason (a folder or file failure)
    std::string editor;  // the editor's program
    std::string hint;    // where the user chooses the editor, if anywhere
    int exitCode = 0;
};

// A folder or file failure (the first three kinds) with the system's reason.
ProtocolShown FileFailure(ProtocolShown::Kind kind, std::string detail);
// An editor that could not be started; hint names where to choose another.
ProtocolShown EditorNotStarted(std::string editor, std::string hint = {});
// An editor that ended with a failure status.
ProtocolShown EditorFailed(std::string editor, int exitCode);

// The status-line text; empty for Shown.
std::string ProtocolFailureText(const ProtocolShown& shown);

}  // namespace qamo
