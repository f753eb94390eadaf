#include "present/ProtocolShown.h"

namespace qamo {

ProtocolShown FileFailure(ProtocolShown::Kind kind, std::string detail) {
    ProtocolShown shown;
    shown.kind = kind;
    shown.detail = std::move(detail);
    return shown;
}

ProtocolShown EditorNotStarted(std::string editor, std::string hint) {
    ProtocolShown shown;
    shown.kind = ProtocolShown::EditorNotStarted;
    shown.editor = std::move(editor);
    shown.hint = std::move(hint);
    return shown;
}

ProtocolShown EditorFailed(std::string editor, int exitCode) {
    ProtocolShown shown;
    shown.kind = ProtocolShown::EditorFailed;
    shown.editor = std::move(editor);
    shown.exitCode = exitCode;
    return shown;
}

std::string ProtocolFailureText(const ProtocolShown& shown) {
    switch (shown.kind) {
    case ProtocolShown::Shown:
        break;
    case ProtocolShown::NoTemporaryDirectory:
        return "Protokoll: kein Verzeichnis für temporäre Dateien (" + shown.detail + ")";
    case ProtocolShown::NoPrivateDirectory:
        return "Protokoll: temporäres Verzeichnis nicht anlegbar (" + shown.detail + ")";
    case ProtocolShown::NotWritten:
        return "Protokoll konnte nicht geschrieben werden (" + shown.detail + ")";
    case ProtocolShown::EditorNotStarted:
        return "Protokoll: Editor \"" + shown.editor + "\" konnte nicht gestartet werden" +
               (shown.hint.empty() ? "" : " (" + shown.hint + ")");
    case ProtocolShown::EditorFailed:
        return "Protokoll: Editor \"" + shown.editor + "\" endete mit Fehler (Status " +
               std::to_string(shown.exitCode) + ")";
    }
    return {};
}

}  // namespace qamo
