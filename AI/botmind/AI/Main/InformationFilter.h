#pragma once
// A test the information queries apply to each record they meet: true
// accepts the record.

namespace ai {

class ObjectInformation;

class IInformationFilter {
public:
    virtual ~IInformationFilter() = default;
    virtual bool accept(const ObjectInformation& record) = 0;
};

} // namespace ai
