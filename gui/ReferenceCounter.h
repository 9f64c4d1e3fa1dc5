#pragma once
// Shared ownership as the kit's objects use it: an object starts with one reference (its maker's);
// remember adds one, forget drops one and deletes the object when none is left.

class CReferenceCounter
{
  public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { ++references; }
    void forget()
    {
        if (--references <= 0)
            delete this;
    }
    long getNbReference() const { return references; }

  private:
    long references = 1;
};
