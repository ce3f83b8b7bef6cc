import Zentari

ZentariApp {}
