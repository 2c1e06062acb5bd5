/*
 * Tests Raise, Error and CurrentError. Raise throws an Error carrying a number and either the
 * given description or the runtime's standard text for that number. A number without a text of its
 * own gets a generic application text. CurrentError, called inside a catch block, turns the
 * exception in flight into an Error. It keeps a runtime Error as it is, maps std::bad_alloc to out
 * of memory, and maps anything else to an internal error.
 */
#include "platform/runtime/error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(RuntimeError, NumbersCarryTheRuntimesDescriptions) {
    struct Case {
        LONG number;
        const char16_t* text;
    };
    // A number with no entry of its own, such as 12345, falls back to the generic description.
    const Case cases[] = {
        {runtime::kErrOverflow, u"Overflow"},
        {runtime::kErrOutOfMemory, u"Out of memory"},
        {runtime::kErrSubscriptOutOfRange, u"Subscript out of range"},
        {runtime::kErrTypeMismatch, u"Type mismatch"},
        {runtime::kErrInternal, u"Internal error"},
        {runtime::kErrBadFileNameOrNumber, u"Bad file name or number"},
        {runtime::kErrFileNotFound, u"File not found"},
        {runtime::kErrDeviceIO, u"Device I/O error"},
        {runtime::kErrDiskFull, u"Disk full"},
        {runtime::kErrTooManyFiles, u"Too many files"},
        {runtime::kErrPermissionDenied, u"Permission denied"},
        {runtime::kErrPathFileAccess, u"Path/File access error"},
        {runtime::kErrPathNotFound, u"Path not found"},
        {12345, u"Application-defined or object-defined error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        try {
            runtime::Raise(c.number);
            // Reached only if Raise returned normally, which makes the case fail instead of
            // passing silently.
            FAIL() << "no error raised";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.Number(), c.number);
            EXPECT_EQ(e.Description(), c.text);
        }
    }
}

TEST(RuntimeError, GivenDescriptionIsKept) {
    try {
        runtime::Raise(1000, u"step failed\r\n");
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.Number(), 1000);
        EXPECT_EQ(e.Description(), u"step failed\r\n");
        // The description is kept exactly, trailing CR LF included, and what() joins the number
        // and the text with one space.
        EXPECT_STREQ(e.what(), "1000 step failed\r\n");
    }
}

// A trap sees whatever was thrown as a run-time error with a number.
TEST(RuntimeError, CurrentErrorTurnsAnyExceptionIntoARuntimeError) {
    auto trap = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            // CurrentError must run while the exception is being handled, which is why it is
            // called inside catch (...).
            return runtime::CurrentError();
        }
        // Reached only if the thrower did not throw; number 0 then makes the following
        // expectations fail.
        return runtime::Error(0, u"");
    };
    runtime::Error own = trap([] { runtime::Raise(53, u"mine"); });
    EXPECT_EQ(own.Number(), 53);
    EXPECT_EQ(own.Description(), u"mine");
    EXPECT_EQ(trap([] { throw std::bad_alloc(); }).Number(), runtime::kErrOutOfMemory);
    runtime::Error other = trap([] { throw std::logic_error("x"); });
    EXPECT_EQ(other.Number(), runtime::kErrInternal);
    EXPECT_EQ(other.Description(), u"Internal error");
    // A thrown value that is not an exception at all, such as an int, also maps to an internal
    // error.
    EXPECT_EQ(trap([] { throw 42; }).Number(), runtime::kErrInternal);
}

}  // namespace
