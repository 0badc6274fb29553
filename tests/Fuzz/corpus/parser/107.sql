 SELECT a -- comment
FROM t