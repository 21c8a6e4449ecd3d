/*
 * Wraps a front end so that an exception from its takeMode, present, readKey, beep or giveBack
 * becomes a stored reason. The first one sets failed_, and from then on all of these but giveBack
 * return without reaching the wrapped object. openGuarded covers the opening itself, turning an
 * error result or an exception into text in the caller's buffer.
 */
#include "frontends/guarded_front_end.hpp"

#include <exception>
#include <utility>

#include "devices/keys.hpp"
#include "services/modules.hpp"

namespace daywell::frontends {

namespace {

class GuardedFrontEnd final : public SelfContainedFrontEnd {
  public:
    explicit GuardedFrontEnd(std::unique_ptr<FrontEnd> inner) : inner_(std::move(inner)) {}
    // Given back here, guarded, before the wrapped front end's own destructor
    // would try again unguarded.
    ~GuardedFrontEnd() override { giveBack(); }
    GuardedFrontEnd(const GuardedFrontEnd&) = delete;
    GuardedFrontEnd& operator=(const GuardedFrontEnd&) = delete;

    // Its own failure, or else the wrapped front end's.
    const char* failure() const override { return failed_ ? failure_ : inner_->failure(); }

    bool takeMode() override {
        if (failed_) {
            return false;
        }
        try {
            return inner_->display().takeMode();
        } catch (...) {
            fail();
            return false;
        }
    }

    void present(const devices::ScreenImage& image) override {
        if (failed_) {
            return;
        }
        try {
            inner_->display().present(image);
        } catch (...) {
            fail();
        }
    }

    bool showsPixels() const override { return inner_->display().showsPixels(); }

    // Runs even when failed_ is set, because fail() sets it before calling here. The handler calls
    // remember() and not fail(), which would call giveBack again and could recurse without end.
    void giveBack() override {
        try {
            inner_->display().giveBack();
        } catch (...) {
            remember();
        }
    }

    int readKey() override {
        if (failed_) {
            return devices::kEndOfInput;
        }
        try {
            return inner_->keyboard().readKey();
        } catch (...) {
            fail();
            return devices::kEndOfInput;
        }
    }

    void beep() override {
        if (failed_) {
            return;
        }
        try {
            inner_->speaker().beep();
        } catch (...) {
            fail();
        }
    }

  private:
    // Both called only inside a handler: the exception being handled is the
    // failure.
    void fail() {
        // The reason is kept first: if giveBack throws too, its remember() finds failed_ set and
        // the original message stays.
        remember();
        giveBack();
    }

    void remember() {
        if (failed_) {
            return;
        }
        failed_ = true;
        const char* what = "an unknown failure in the front end";
        try {
            // Rethrows the exception the caller's handler holds, to sort it by type; with none
            // being handled this would end the process.
            throw;
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
            // Not a standard exception: the words above say it.
        }
        // The text may belong to the exception, which lasts only until the caller's handler ends,
        // so failure() needs this copy.
        services::writeReason(what, failure_, sizeof failure_);
    }

    std::unique_ptr<FrontEnd> inner_;
    bool failed_ = false;
    char failure_[256] = {};
};

}  // namespace

std::unique_ptr<FrontEnd> guardedFrontEnd(std::unique_ptr<FrontEnd> frontEnd) {
    // Keeps inner_ non-null, which every method of the guard relies on.
    if (!frontEnd) {
        return nullptr;
    }
    return std::make_unique<GuardedFrontEnd>(std::move(frontEnd));
}

FrontEnd* openGuarded(OpenFunction open, const FrontEndContext* context, char* reason,
                      std::size_t reasonSize, const char* unknownFailure) {
    try {
        auto opened = open(context != nullptr ? *context : FrontEndContext{});
        if (!opened) {
            services::writeReason(opened.error(), reason, reasonSize);
            return nullptr;
        }
        // Ownership leaves as a raw pointer, for the caller to delete.
        return guardedFrontEnd(std::move(*opened)).release();
    } catch (const std::exception& failure) {
        services::writeReason(failure.what(), reason, reasonSize);
    } catch (...) {
        services::writeReason(unknownFailure, reason, reasonSize);
    }
    return nullptr;
}

}  // namespace daywell::frontends
