#pragma once
// What every Singleton<T> component offers besides its accessor: a per-instance log switch.

class ISingelton {
public:
    virtual ~ISingelton() = default;
    virtual bool IsSingletonLogsEnabled() const = 0;
    virtual void SetIsSingletonLogsEnabled(bool value) = 0;
};
