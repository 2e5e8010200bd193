#pragma once

#include <QString>

// Why a live export could not take a board's picture; every case but coreUnavailable
// names the board (its name, or its identifier when only that is known).
struct LiveExportError {
    enum class Code { boardNotRegistered, settleTimeout, staleFrame, compositeFailed, coreUnavailable };

    Code code = Code::coreUnavailable;
    QString board;

    static LiveExportError boardNotRegistered(QString board) { return {Code::boardNotRegistered, std::move(board)}; }
    static LiveExportError settleTimeout(QString board) { return {Code::settleTimeout, std::move(board)}; }
    static LiveExportError staleFrame(QString board) { return {Code::staleFrame, std::move(board)}; }
    static LiveExportError compositeFailed(QString board) { return {Code::compositeFailed, std::move(board)}; }
    static LiveExportError coreUnavailable() { return {Code::coreUnavailable, {}}; }

    [[nodiscard]] QString description() const;
    friend bool operator==(const LiveExportError &, const LiveExportError &) = default;
};
