#pragma once

#include <QString>
#include <exception>
#include <utility>

// Why a live export could not take a board's picture; every case but coreUnavailable
// and renderingUnavailable names the board (its name, or its identifier when only that is known). Handed over as
// a value by the engine's callbacks and thrown by the export's awaitable steps.
class LiveExportError : public std::exception
{
public:
    enum class Code {
        boardNotRegistered,
        settleTimeout,
        staleFrame,
        compositeFailed,
        coreUnavailable,
        renderingUnavailable
    };

    explicit LiveExportError(Code errorCode = Code::coreUnavailable, QString boardName = {})
        : code(errorCode)
        , board(std::move(boardName))
    {
    }

    static LiveExportError boardNotRegistered(QString board)
    {
        return LiveExportError(Code::boardNotRegistered, std::move(board));
    }
    static LiveExportError settleTimeout(QString board)
    {
        return LiveExportError(Code::settleTimeout, std::move(board));
    }
    static LiveExportError staleFrame(QString board) { return LiveExportError(Code::staleFrame, std::move(board)); }
    static LiveExportError compositeFailed(QString board)
    {
        return LiveExportError(Code::compositeFailed, std::move(board));
    }
    static LiveExportError coreUnavailable() { return LiveExportError(Code::coreUnavailable); }
    // The renderer could make no OpenGL context: waiting would not help.
    static LiveExportError renderingUnavailable() { return LiveExportError(Code::renderingUnavailable); }

    // The text the user sees.
    [[nodiscard]] QString description() const;
    // The text of any failure an export step threw: a live export error's description,
    // else the exception's message.
    [[nodiscard]] static QString describe(const std::exception_ptr &error);
    // The code alone, for logs; description() names the board.
    [[nodiscard]] const char *what() const noexcept override;

    friend bool operator==(const LiveExportError &a, const LiveExportError &b)
    {
        return a.code == b.code && a.board == b.board;
    }

    Code code;
    QString board;
};
