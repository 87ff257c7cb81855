/*
 * Tests debug_get_callstack against a hand-built chain of stack frames, hung on the global
 * StackTrace_Head in place of running code. The fixture links its frames before a test and puts
 * the old head back afterwards. The answer is an array of texts from the innermost frame outwards,
 * closed by the real 0. A last test checks where the builtin stands in the table.
 */
#include "functions/CallStackBuiltins.h"
#include "functions/MiscBuiltins.h"

#include "BuiltinCalls.h"

#include "runtime/code/CodeFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// debug_get_callstack over four frames of running compiled code, innermost first.
class CallStackBuiltins : public BuiltinCalls {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        Function_CallStack_Init();
        saved_ = StackTrace_Head;
        // Each frame points to the one before it in the array, so the last, "round", becomes the
        // head and is listed first.
        StackTraceFrame* previous = saved_;
        for (StackTraceFrame& frame : frames_) {
            frame.previous = previous;
            previous = &frame;
        }
        StackTrace_Head = previous;
    }
    void TearDown() override {
        StackTrace_Head = saved_;
        BuiltinCalls::TearDown();
    }

    // The answer's items as texts, the real 0 at the end as "0".
    std::vector<std::string> Texts(const RValue& answer) {
        std::vector<std::string> texts;
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY);
        if (Value_Kind(&answer) != VALUE_ARRAY) return texts;
        for (int32_t i = 0; i < answer.array->length; ++i) {
            const RValue* item = answer.array->ItemAt(i);
            // The closing 0 is a real and not a string, so it is turned into text here to let one
            // list of strings describe the whole answer.
            texts.push_back(Value_Kind(item) == VALUE_STRING ? item->str->text : std::to_string(int(item->real)));
        }
        return texts;
    }

    // Lines are stored from 0 and listed from 1, so 9 appears as ":10". The -1 means no line, and
    // that name is listed bare.
    StackTraceFrame frames_[4] = {{nullptr, "ovl_Script_outer", 9},
                                  {nullptr, "ovl_Script_middle", 0},
                                  {nullptr, "ovl_Object_obj_a_Step_0", 2},
                                  {nullptr, "round", -1}};
    StackTraceFrame* saved_ = nullptr;
};

TEST_F(CallStackBuiltins, ListsTheInnermostFramesUpToTheMaximum) {
    EXPECT_EQ(Texts(Call("debug_get_callstack", {2.0})),
              (std::vector<std::string>{"round", "ovl_Object_obj_a_Step_0:3", "0"}));
    // Without an argument there is no maximum and all four frames are listed. A negative maximum
    // lists none, but the closing 0 still comes.
    EXPECT_EQ(Texts(Call("debug_get_callstack", {})),
              (std::vector<std::string>{"round", "ovl_Object_obj_a_Step_0:3", "ovl_Script_middle:1", "ovl_Script_outer:10", "0"}));
    EXPECT_EQ(Texts(Call("debug_get_callstack", {-5.0})), (std::vector<std::string>{"0"}));
}

TEST_F(CallStackBuiltins, ALongNameIsListedWhole) {
    const std::string name(1500, 'n');
    // The frame keeps pointers to the local name and is itself a local, so it has to be unlinked
    // below before the test returns.
    StackTraceFrame longFrame{StackTrace_Head, name.c_str(), 4};
    StackTrace_Head = &longFrame;
    EXPECT_EQ(Texts(Call("debug_get_callstack", {1.0})), (std::vector<std::string>{name + ":5", "0"}));
    StackTrace_Head = longFrame.previous;
}

TEST(CallStackRegistration, FollowsTheDebugOutputFamilyAndPrecedesTheVariables) {
    // This test uses no fixture, so it fills the table itself and has to empty it again at the
    // end.
    Function_Misc_Init();
    const Registration expected[] = {{"show_debug_message_ext", 2}, {"debug_get_callstack", 0}, {"variable_global_get", 1}};
    ExpectRegisteredOnceInOrder(expected);
    Code_Function_FreeAll();
}

}  // namespace
