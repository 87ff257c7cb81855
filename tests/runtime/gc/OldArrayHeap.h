#pragma once

#include "runtime/CollectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

// A long array of structs, old and remembered, that a struct of the global object holds. A young
// object stored into one of its items is reached by a collection of generation 1 only through the
// array as a remembered root, and so only through the items the array keeps track of.
template <typename Base>
class OldArrayHeap : public Base {
protected:
    static constexpr int32_t kLength = 1000;
    static constexpr int32_t kFar = 900;

    void SetUp() override {
        Base::SetUp();
        holder_ = Base::NewStruct();
        g_GlobalObject->AddObject("holder", holder_, 0);
        array_ = Base::NewArray(kLength);
        Base::SetArrayMember(holder_, "list", array_);
        for (int32_t i = 0; i < kLength; ++i) Base::SetItem(array_, i, Base::ObjectValue(Base::NewStruct()));
        // Collections of generations 2 and 3 move all of it up to generation 2 and mark the array whole.
        Base::Collect(2);
        Base::Collect(3);
        ASSERT_EQ(array_->generation, 2);
        ASSERT_TRUE(array_->youngItems.Known());
    }

    static TVObjectBase* StoreYoung(RefDynamicArrayOfRValue* array, int32_t index) {
        TVObjectBase* young = Base::NewStruct();
        Base::SetItem(array, index, Base::ObjectValue(young));
        return young;
    }

    // Collections of generations 0 and 1, each checked to free nothing that the roots reach.
    static void CollectYoung() {
        Base::CollectVerified(0);
        Base::CollectVerified(1);
    }

    TVObjectBase* holder_ = nullptr;
    RefDynamicArrayOfRValue* array_ = nullptr;
};
