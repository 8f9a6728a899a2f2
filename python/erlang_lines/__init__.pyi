from typing import Any, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str
__all__: list[str]

_Scalar = Union[int, float, str]
_Values = Union[_Scalar, Sequence[Any], npt.NDArray[Any]]

class Rows(dict[str, Any]):
    def __getattr__(self, name: str) -> Any: ...

models: tuple[dict[str, Any], ...]

def lines(
    loss: _Values,
    load: _Values,
    *,
    recall: _Values | None = ...,
    sources: _Values | None = ...,
    per_idle_source: bool = ...,
    time_congestion: bool = ...,
    queue: bool = ...,
    within: _Values | None = ...,
    service_time: _Values | None = ...,
    holding: _Scalar | None = ...,
    busy_hour_share: _Scalar | None = ...,
    unit: str | None = ...,
    carried: bool = ...,
    jobs: int | None = ...,
    rows: bool = ...,
    texts: bool = ...,
) -> Union[int, npt.NDArray[np.int64], Rows]: ...
def loss(
    lines: _Values,
    load: _Values,
    *,
    recall: _Values | None = ...,
    sources: _Values | None = ...,
    per_idle_source: bool = ...,
    time_congestion: bool = ...,
    queue: bool = ...,
    within: _Values | None = ...,
    service_time: _Values | None = ...,
    holding: _Scalar | None = ...,
    busy_hour_share: _Scalar | None = ...,
    unit: str | None = ...,
    carried: bool = ...,
    jobs: int | None = ...,
    rows: bool = ...,
    texts: bool = ...,
) -> Union[float, npt.NDArray[np.float64], Rows]: ...
def load(
    lines: _Values,
    loss: _Values,
    *,
    recall: _Values | None = ...,
    sources: _Values | None = ...,
    per_idle_source: bool = ...,
    time_congestion: bool = ...,
    queue: bool = ...,
    within: _Values | None = ...,
    service_time: _Values | None = ...,
    holding: _Scalar | None = ...,
    busy_hour_share: _Scalar | None = ...,
    unit: str | None = ...,
    carried: bool = ...,
    jobs: int | None = ...,
    rows: bool = ...,
    texts: bool = ...,
) -> Union[float, npt.NDArray[np.float64], Rows]: ...
def offered(
    lines: _Values,
    carried: _Values,
    *,
    unit: str | None = ...,
    jobs: int | None = ...,
    rows: bool = ...,
    texts: bool = ...,
) -> Union[float, npt.NDArray[np.float64], Rows]: ...
def table(
    *,
    lines: _Values | None = ...,
    load: _Values | None = ...,
    loss: _Values | None = ...,
    recall: _Scalar | None = ...,
    sources: _Scalar | None = ...,
    per_idle_source: bool = ...,
    time_congestion: bool = ...,
    queue: bool = ...,
    within: _Scalar | None = ...,
    service_time: _Scalar | None = ...,
    jobs: int | None = ...,
    texts: bool = ...,
) -> Rows: ...
